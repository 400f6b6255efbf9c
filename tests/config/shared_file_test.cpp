// The address file and the log while another station has them open: the
// operation waits for the file, and gives up with status 1 and nothing done
// when the file stays in use.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/manufacturing_log.h"
#include "config/sas_address.h"
#include "machine/exclusive_file.h"
#include "tests/config/config_fixture.h"

namespace {

const Bytes ADDRESSES = {0x12, 0x34, 0x56, 0x00, 0x00, 0x2A, 0x00, 0x12, 0x34, 0x56, 0x00, 0x00, 0x2B, 0x00};
const char* const OLD_RECORD = "2011051702143045012_old_58\r\r\n";

// Another station: a process that opens NAME alone and keeps it open for
// `milliseconds` (or until it is stopped). Returns once the file is held.
class Station {
public:
    Station(const char* name, int milliseconds) {
        int ready[2];
        EXPECT_EQ(pipe(ready), 0);
        pid_ = fork();
        if (pid_ == 0) {
            FILE* file = nullptr;
            const char held = OpenExclusive(name, &file) == EXCLUSIVE_OPENED ? 'y' : 'n';
            if (write(ready[1], &held, 1) != 1) _exit(1);
            usleep(useconds_t(milliseconds) * 1000);
            _exit(0);
        }
        close(ready[1]);
        char held = 0;
        EXPECT_EQ(read(ready[0], &held, 1), 1);
        EXPECT_EQ(held, 'y');
        close(ready[0]);
    }
    ~Station() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }

private:
    pid_t pid_;
};

uint8_t AllocateOne() {
    uint8_t mac[8] = {};
    createMac(mac, 6);
    return 1;
}

uint8_t LogOne() {
    WriteLogRecord("ABC");
    return 1;
}

struct InUseCase {
    const char* name;
    const char* held;
    uint8_t (*op)();
    const char* out;
};

class FileInUse : public ConfigTest, public ::testing::WithParamInterface<InUseCase> {};

TEST_P(FileInUse, GivesUpWithNothingDone) {
    const InUseCase& c = GetParam();
    WriteFile("tvnmac", ADDRESSES);
    WriteFile("tvnlog.log", OLD_RECORD);
    const Station other(c.held, 60000);
    const Outcome o = Run(c.op);
    EXPECT_TRUE(o.ended);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(Hex(ReadFile("tvnmac")), Hex(ADDRESSES));
    EXPECT_EQ(ReadText("tvnlog.log"), OLD_RECORD);
}

INSTANTIATE_TEST_SUITE_P(
    Files, FileInUse,
    ::testing::Values(InUseCase{"AddressFile", "tvnmac", AllocateOne, "Error: tvnmac file is in use by another station.\n"},
                      InUseCase{"Log", "tvnlog.log", LogOne, "Error: Log file is in use by another station.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A station that is merely slow does not make the operator start again.
TEST_F(ConfigTest, AddressFileReleasedWhileWaitingIsUsed) {
    WriteFile("tvnmac", ADDRESSES);
    WriteFile("tvnlog.log", "");
    const Station other("tvnmac", 300);
    const Outcome o = Run(AllocateOne);
    EXPECT_EQ(o.result, 1);
    EXPECT_EQ(o.out, "MAC Address = 12-34-56-00-00-2b\n");
    EXPECT_EQ(ReadFile("tvnmac")[5], 0x2B);
}

}  // namespace
