// The emulated PC runs code wherever a program puts it, as a PC does, and
// sees a program change code it already ran: the engine translates code once
// and must notice the store that makes the translation stale.
#include "tests/tools/tvnpc/pc_fixture.h"

namespace {

using CodeInDataTest = PcTest;

// Builds "mov al, 'A'; ret" at DS:WHERE, calls it, changes the immediate to
// 'B' and calls it again, then stores 'C' into that page and reads it back;
// writes the three bytes to standard output.
std::vector<uint8_t> SelfModifying(uint16_t where) {
    return {
        0xBF, uint8_t(where), uint8_t(where >> 8),  // 0100 mov di, WHERE
        0xC6, 0x05, 0xB0,                           // 0103 mov byte [di], B0h        (mov al, imm8)
        0xC6, 0x45, 0x01, 0x41,                     // 0106 mov byte [di+1], 'A'
        0xC6, 0x45, 0x02, 0xC3,                     // 010A mov byte [di+2], C3h      (ret)
        0xFF, 0xD7,                                 // 010E call di
        0xA2, 0x38, 0x01,                           // 0110 mov [0138h], al
        0xC6, 0x45, 0x01, 0x42,                     // 0113 mov byte [di+1], 'B'
        0xFF, 0xD7,                                 // 0117 call di
        0xA2, 0x39, 0x01,                           // 0119 mov [0139h], al
        0xC6, 0x45, 0x10, 0x43,                     // 011C mov byte [di+10h], 'C'
        0x8A, 0x45, 0x10,                           // 0120 mov al, [di+10h]
        0xA2, 0x3A, 0x01,                           // 0123 mov [013Ah], al
        0xB4, 0x40,                                 // 0126 mov ah, 40h
        0xBB, 0x01, 0x00,                           // 0128 mov bx, 1
        0xB9, 0x03, 0x00,                           // 012B mov cx, 3
        0xBA, 0x38, 0x01,                           // 012E mov dx, 0138h
        0xCD, 0x21,                                 // 0131 int 21h
        0xB8, 0x00, 0x4C,                           // 0133 mov ax, 4C00h
        0xCD, 0x21,                                 // 0136 int 21h
        0x00, 0x00, 0x00,                           // 0138 the three bytes
    };
}

// 8000h is far from the program's own page; 1000h is on the page after it, so
// that page joins the program's own in one executable region at the first call.
TEST_F(CodeInDataTest, CodeWrittenIntoDataRunsAndAChangeToItIsSeen) {
    for (uint16_t where : {0x8000, 0x1000}) {
        SCOPED_TRACE(where);
        const PcResult r = Run(SelfModifying(where), {});
        EXPECT_EQ(r.run.stopped, "");
        EXPECT_EQ(r.run.status, 0);
        EXPECT_EQ(r.out, "ABC");
    }
}

}  // namespace
