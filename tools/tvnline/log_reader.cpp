#include "tools/tvnline/log_reader.h"

#include "config/manufacturing_log.h"
#include "tools/common/format_text.h"

namespace tvnline {

namespace {

constexpr size_t STAMP_DIGITS = 19;
// More than any record /m writes; a longer run of bytes is not kept whole.
constexpr size_t KEPT_BYTES = 2 * LOG_RECORD_SIZE;
const std::string RECORD_END = "\r\r\n";
const std::string CR_LF = "\r\n";
// The used-up range's record spans two lines; this is the text of its first.
const std::string RANGE_USED_UP_FIRST_LINE = "Error: MAC address exceeds the Limit\r\n";

bool IsFill(char ch) { return ch == '\0' || ch == '\x1A'; }

bool BeginsWithStamp(const std::string& text) {
    if (text.size() <= STAMP_DIGITS || text[STAMP_DIGITS] != '_') return false;
    for (size_t k = 0; k < STAMP_DIGITS; ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    return true;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Count(uint64_t n, const char* one, const char* many) {
    return n == 1 ? std::string(one) : FormatText("%llu %s", (unsigned long long)n, many);
}

}  // namespace

void LogReader::Bytes::Add(char ch) {
    if (kept.size() < KEPT_BYTES) kept += ch;
    ++length;
    if (ch == '\0') ++zeros;
    else if (ch == '\x1A') ++marks;
    else if (ch == '\r' || ch == '\n') ++lineEnds;
    else ++others;
    tail += ch;
    if (tail.size() > RECORD_END.size()) tail.erase(0, 1);
}

void LogReader::Bytes::Add(const Bytes& piece) {
    if (length == 0) line = piece.line;
    kept += piece.kept.substr(0, KEPT_BYTES - std::min(kept.size(), KEPT_BYTES));
    length += piece.length;
    zeros += piece.zeros;
    marks += piece.marks;
    lineEnds += piece.lineEnds;
    others += piece.others;
    tail = piece.tail;
}

// The last 19 digits are held back until the byte after them shows whether
// they begin a record: 19 digits and "_".
void LogReader::Feed(std::string_view bytes) {
    for (const char ch : bytes) {
        if (ch >= '0' && ch <= '9') {
            if (digits_.size() == STAMP_DIGITS) {
                AddByte(digits_[0]);
                digits_.erase(0, 1);
            }
            digits_ += ch;
            continue;
        }
        // A record that begins inside a line (after a torn one): what came
        // before it is a piece of its own.
        if (ch == '_' && digits_.size() == STAMP_DIGITS && inPiece_) EndPiece();
        FlushDigits();
        AddByte(ch);
    }
}

void LogReader::FlushDigits() {
    for (const char digit : digits_) AddByte(digit);
    digits_.clear();
}

void LogReader::AddByte(char ch) {
    if (inPiece_ && IsFill(ch) != pieceIsFill_) EndPiece();
    if (!inPiece_) {
        piece_ = Bytes{};
        piece_.line = line_;
        pieceIsFill_ = IsFill(ch);
        inPiece_ = true;
    }
    piece_.Add(ch);
    if (ch == '\n') {
        ++line_;
        EndPiece();
    }
}

void LogReader::EndPiece() {
    inPiece_ = false;
    if (!pieceIsFill_ && BeginsWithStamp(piece_.kept)) {
        Close();
        kind_ = Open::Record;
    } else if (kind_ == Open::Record && pieceIsFill_) {
        Close();  // a torn record: the fill after it is no part of it
    }
    if (kind_ == Open::Nothing) kind_ = Open::Other;
    open_.Add(piece_);
    bool crLf = false;
    if (kind_ == Open::Record && RecordComplete(&crLf)) Close();
}

// A record is complete at its CR CR LF, or at a CR LF that does not end the
// first line of the used-up range's record.
bool LogReader::RecordComplete(bool* crLf) const {
    if (EndsWith(open_.tail, RECORD_END)) return true;
    *crLf = EndsWith(open_.tail, CR_LF) &&
            !(open_.length == open_.kept.size() && open_.kept.compare(STAMP_DIGITS + 1, std::string::npos,
                                                                       RANGE_USED_UP_FIRST_LINE) == 0);
    return *crLf;
}

void LogReader::Close() {
    if (kind_ == Open::Nothing) return;
    LogRecord record{RecordKind::Malformed, open_.line, "", {}, ""};
    bool crLf = false;
    if (kind_ == Open::Record) {
        if (open_.length > KEPT_BYTES)
            record.problem = FormatText("holds %llu bytes, more than any record", (unsigned long long)open_.length);
        else if (!RecordComplete(&crLf))
            record.problem = "does not end with 0D 0D 0A";
        else
            record = ParseRecord(open_.kept.substr(0, open_.kept.size() - (crLf ? CR_LF : RECORD_END).size()),
                                 open_.line);
        if (crLf && record.kind != RecordKind::Malformed) ++crLfRecords_;
    } else if (open_.others > 0) {
        record.problem = "does not begin with 19 digits and \"_\"";
    } else if (open_.zeros == open_.length) {
        record.problem = Count(open_.zeros, "a zero byte", "zero bytes") + " (NUL fill)";
    } else if (open_.marks == open_.length) {
        record.problem = Count(open_.marks, "a stray end-of-file mark", "end-of-file marks") + " (1A)";
    } else if (open_.lineEnds == open_.length) {
        record.problem = "a blank line";
    } else {
        record.problem = FormatText("%llu bytes of zeros, end-of-file marks and line ends", (unsigned long long)open_.length);
    }
    records_.push_back(record);
    open_ = Bytes{};
    kind_ = Open::Nothing;
}

void LogReader::Finish() {
    FlushDigits();
    if (inPiece_) EndPiece();
    // A DOS program may have closed the file with an end-of-file mark; the
    // next record takes its place.
    if (kind_ == Open::Other && open_.length == 1 && open_.marks == 1) {
        open_ = Bytes{};
        kind_ = Open::Nothing;
    }
    Close();
}

std::vector<LogRecord> ParseLog(const std::vector<uint8_t>& bytes) {
    LogReader reader;
    reader.Feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    reader.Finish();
    return reader.records();
}

}  // namespace tvnline
