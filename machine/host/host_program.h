// What a Linux program that runs the system code sets up before TvnMain: the
// console as DOS gives it (every printf on the screen when it returns, a
// write error on standard output stopping nothing) and an end by Ctrl-C, a
// hang-up or a kill that leaves the terminal's cursor visible.
#pragma once

void StartHostProgram();
