// The manufacturing log "tvnlog.log": one dated record per event, appended
// to a DOS text file that must exist.
#pragma once

#include <stdint.h>

// Added to the sum of the date and time numbers to give a record's check value.
const uint16_t LOG_CHECK_BASE = 0xF800;
const unsigned LOG_RECORD_SIZE = 512;
const unsigned LOG_TEXT_MAX = 484;  // longest caller's text that fits a record

// Stamps text (at most LOG_TEXT_MAX characters) with date, time and check
// value and appends the record. Returns only when the record was appended;
// every failure ends the process with status 1.
void WriteLogRecord(const char* text);

// Appends length bytes of data (at most LOG_RECORD_SIZE), every line feed stored as CR LF, in place of
// an end-of-file mark at the file's end. Returns only on success; every
// failure ends the process with status 1.
void AppendLog(const char* data, uint16_t length);

// Opens the log as AppendLog does and closes it again: a run that is to log
// what it did learns before it does it that it cannot. Returns only when the
// log opened; otherwise ends the process with AppendLog's message, status 1.
void CheckLogOpens(void);
