// A manufacturing log read piece by piece, as it comes from the file, into its
// records. Reading starts a new record wherever one begins (its 19 digits of
// date and time and "_", at the start of a line or right after a torn record
// on the same line), and after a run of zero bytes or end-of-file marks, so a torn record, NUL fill, a blank line or a stray ^Z is
// one malformed record of its own and the records after it are read as they
// are. A record that ends with CR LF instead of CR CR LF (a log converted by
// another program) is read as the record it is, and counted. What is kept of a
// record is bounded, so memory follows the number of records, not the file's
// size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tools/tvnline/log_record.h"

namespace tvnline {

class LogReader {
public:
    void Feed(std::string_view bytes);
    // The end of the file: what is still open becomes a record of its own
    // (an end-of-file mark as the file's last byte is no record).
    void Finish();

    const std::vector<LogRecord>& records() const { return records_; }
    // Records read although they end with CR LF rather than CR CR LF.
    unsigned crLfRecords() const { return crLfRecords_; }

private:
    // The bytes of one piece or of a run of pieces: the first of them, how
    // many there were, and what kinds.
    struct Bytes {
        std::string kept;
        uint64_t length = 0;
        uint64_t zeros = 0, marks = 0, lineEnds = 0, others = 0;
        std::string tail;  // the last three bytes
        unsigned line = 1;
        void Add(char ch);
        void Add(const Bytes& piece);
    };
    enum class Open { Nothing, Record, Other };

    void FlushDigits();
    void AddByte(char ch);
    void EndPiece();
    bool RecordComplete(bool* crLf) const;
    void Close();

    Bytes piece_, open_;
    bool inPiece_ = false, pieceIsFill_ = false;
    std::string digits_;  // the last digits read, up to 19, not yet added
    Open kind_ = Open::Nothing;
    unsigned line_ = 1;
    std::vector<LogRecord> records_;
    unsigned crLfRecords_ = 0;
};

// The records of a whole file's bytes.
std::vector<LogRecord> ParseLog(const std::vector<uint8_t>& bytes);

}  // namespace tvnline
