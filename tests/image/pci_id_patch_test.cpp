// The write command with /id: the option ROM's IDs rewritten in every place,
// the headers' and the whole image's checksums, and images it refuses.
#include "app/options.h"
#include "flash/flash_range.h"
#include "image/image_commands.h"
#include "tests/image/image_fixture.h"
#include "tools/sample_image/sample_image.h"

namespace {

constexpr uint16_t NEW_VENDOR = 0x1000;
constexpr uint16_t NEW_DEVICE = 0x0072;

// Words are little-endian: the low byte sits at the lower address, the high byte after it.
uint16_t Word(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Adds the bytes and keeps the remainder modulo 256, so 0 means that the checksum byte inside the
// range balances all the others.
unsigned Sum(const Bytes& b, size_t from, size_t length) {
    unsigned sum = 0;
    for (size_t i = from; i < from + length; ++i) sum += b[i];
    return sum % 256;
}

Bytes Head(const Bytes& image, size_t length) { return Bytes(image.begin(), image.begin() + length); }

class IdPatch : public EachKindImage {
protected:
    // Writes `file` with /id; returns the output and the L bytes programmed.
    std::string WriteWithId(const Bytes& file, Bytes* programmed) {
        // The command takes only a path, so the new IDs reach it through this global, which must
        // be set before the call.
        g_IdOverride = {NEW_VENDOR, NEW_DEVICE, 1};
        const std::string path = WriteFile("image.bin", file);
        const std::string out = Output([&] { WriteFlashFromFile(path.c_str()); });
        // L is the file size rounded up to a multiple of four: 1022 gives 1024, while 0x1C0 and
        // 512 stay as they are.
        const size_t length = (file.size() + 3) & ~size_t(3);
        *programmed = Bytes(Flash().begin(), Flash().begin() + length);
        return out;
    }
};

TEST_P(IdPatch, SampleImageGetsTheIdsEverywhereAndSumsToZero) {
    const Bytes file = MakeSampleImage();
    Bytes flash;
    const std::string out = WriteWithId(file, &flash);

    EXPECT_EQ(out, "Writing 196608 bytes into flash: " + Percents(WritePercents(196608)) + "\nWrite flash OK\n");
    EXPECT_EQ(Sum(flash, 0, flash.size()), 0u);
    EXPECT_NE(flash.back(), file.back());  // the file's own checksum is replaced

    // Marks the bytes that may differ from the file. The loop at the end demands that each
    // unmarked byte is programmed unchanged, so a stray write by the patch shows up there.
    std::vector<bool> patched(file.size(), false);
    auto expectIds = [&](size_t vendorAt, size_t deviceAt) {
        EXPECT_EQ(Word(flash, vendorAt), NEW_VENDOR) << std::hex << vendorAt;
        EXPECT_EQ(Word(flash, deviceAt), NEW_DEVICE) << std::hex << deviceAt;
        for (size_t at : {vendorAt, vendorAt + 1, deviceAt, deviceAt + 1}) patched[at] = true;
    };
    // Both pointers come from the file, not from the flash, so the places checked do not depend on
    // what the patch wrote.
    const size_t pcir = Word(file, 0x18);
    expectIds(pcir + 4, pcir + 6);
    const size_t pnp = Word(file, 0x1A);
    for (size_t i = 0; i < 10; ++i) {
        const size_t header = pnp + 32 * i;
        expectIds(header + 0x0A, header + 0x0C);
        // New IDs change a header's sum, so each header needs its own checksum at offset 0x09
        // worked out again. That byte may therefore differ from the file too.
        EXPECT_EQ(Sum(flash, header, 32), 0u) << "header " << i;
        patched[header + 0x09] = true;
    }
    expectIds(0x40, 0x42);
    expectIds(0x48, 0x4A);
    // The last byte balances the whole image. It is L's last byte as well, since 196608 is already
    // a multiple of four.
    patched.back() = true;
    for (size_t i = 0; i < file.size(); ++i)
        if (!patched[i]) ASSERT_EQ(flash[i], file[i]) << "byte 0x" << std::hex << i;
}

// Images of a single chunk: the patch comes first and the whole-image
// checksum last, in the last byte of L, also where that byte is a fill byte
// or lies inside the last PnP header.
TEST_P(IdPatch, SingleChunkImageEndsWithTheWholeChecksum) {
    const Bytes sample = MakeSampleImage(0x1E5A, 0x4100, 1024);
    // The headers start at 0x80 and take 10 * 32 bytes, so they end at 0x1BF. With 0x1C0 bytes the
    // whole-image checksum lands on the last byte of the tenth header; with 512 it lies past the
    // headers; with 1022 the length grows to 1024 and it lands on the second fill byte, 1023.
    for (const size_t size : {size_t(0x1C0), size_t(512), size_t(1022)}) {
        SCOPED_TRACE(size);
        Bytes flash;
        const std::string out = WriteWithId(Head(sample, size), &flash);
        // The tail is 21 characters long: 5 for "100 %", 14 for the OK text and 2 line feeds.
        EXPECT_EQ(out.substr(out.size() - 21), "100 %\nWrite flash OK\n");
        EXPECT_EQ(Sum(flash, 0, flash.size()), 0u);
        EXPECT_EQ(Word(flash, 0x60 + 4), NEW_VENDOR);
        EXPECT_EQ(Word(flash, 0x4A), NEW_DEVICE);
        // At 0x1C0 bytes the image checksum is written into the tenth header after that header was
        // balanced, so its own sum need not be 0 any more.
        if (size >= 512)
            for (size_t i = 0; i < 10; ++i) EXPECT_EQ(Sum(flash, 0x80 + 32 * i, 32), 0u) << "header " << i;
        // Of the two fill bytes only the last takes the checksum; the first stays as erased.
        if (size == 1022) EXPECT_EQ(flash[1022], 0xFF);
    }
}

struct OutsideChunk {
    const char* name;
    Bytes image;
    const char* output;  // "%s" stands for the file's name
};

// The image is passed by value, so the caller's copy keeps its pointers.
Bytes WithWord(Bytes image, size_t at, uint16_t value) {
    image[at] = uint8_t(value);
    image[at + 1] = uint8_t(value >> 8);
    return image;
}

class IdPatchRefused : public ImageBench, public ::testing::WithParamInterface<std::tuple<uint8_t, OutsideChunk>> {
protected:
    void SetUp() override {
        ImageBench::SetUp();
        Prepare(std::get<0>(GetParam()));
    }
};

// The refusal must come before any access to the adapter's flash, not merely before the first
// erase, hence the access count beside the comparison of contents.
TEST_P(IdPatchRefused, BeforeTouchingTheFlash) {
    const OutsideChunk& c = std::get<1>(GetParam());
    g_IdOverride = {NEW_VENDOR, NEW_DEVICE, 1};
    const std::string path = WriteFile("image.bin", c.image);
    std::string expected = c.output;
    if (const size_t at = expected.find("%s"); at != std::string::npos) expected.replace(at, 2, path);
    EXPECT_EQ(Output([&] { EXPECT_EQ(WriteFlashFromFile(path.c_str()), 0); }), expected);
    EXPECT_EQ(AccessesTo(kind_), 0u);
    EXPECT_EQ(FirstDifference(Flash(), before), -1);
}

// The two pointers end at 0x1B, so 0x18 bytes cannot hold them. Otherwise the message names the
// last byte that the patch would touch: headers at 0x3F0 end at 0x3F0 + 0x140 - 1 = 0x52F, and a
// PCI Data Structure at 0x3FC has its IDs up to 0x3FC + 7 = 0x403.
const OutsideChunk kOutside[] = {
    {"Empty", {}, "Image %s has no option-ROM header\n"},
    {"TooShortForThePointers", Head(MakeSampleImage(), 0x18), "Image %s has no option-ROM header\n"},
    {"Short", Head(MakeSampleImage(), 0x100),
     "PCI ID fields up to 0x1BF lie outside the first chunk of 0x100 bytes\n"},
    {"PnpHeadersPastTheChunk", WithWord(MakeSampleImage(), 0x1A, 0x3F0),
     "PCI ID fields up to 0x52F lie outside the first chunk of 0x400 bytes\n"},
    {"PciDataStructurePastTheChunk", WithWord(MakeSampleImage(), 0x18, 0x3FC),
     "PCI ID fields up to 0x403 lie outside the first chunk of 0x400 bytes\n"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, IdPatch, ::testing::Values(uint8_t(0), uint8_t(1)), KindName);
INSTANTIATE_TEST_SUITE_P(
    Outside, IdPatchRefused, ::testing::Combine(::testing::Values(uint8_t(0), uint8_t(1)), ::testing::ValuesIn(kOutside)),
    [](const ::testing::TestParamInfo<std::tuple<uint8_t, OutsideChunk>>& info) {
        return std::string(std::get<0>(info.param) == 0 ? "Io_" : "Mmio_") + std::get<1>(info.param).name;
    });

}  // namespace
