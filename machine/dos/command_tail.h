// The words of a DOS command tail, split the way DOS C start-up code does.
#pragma once

// Splits text[0..length) in place: blanks and tabs separate words; a double
// quote opens or closes a group in which blanks and tabs belong to the word,
// and is itself removed. A carriage return or a zero byte ends the tail early.
// Each word gets a terminating zero, so text needs room for length + 1 bytes.
// Stores at most maxWords pointers into words and returns their number.
int SplitCommandTail(char* text, int length, char** words, int maxWords);
