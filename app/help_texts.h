// The banner printed on every run and the two help texts.
#pragma once

void PrintBanner(void);
void PrintUsage(void);
void PrintUsageEx(void);
