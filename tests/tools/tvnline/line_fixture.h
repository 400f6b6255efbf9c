// A bench directory in which tvnline, tvnprog and TVNPROG.COM (under tvnpc)
// run as programs, with an empty log ready for /m.
#pragma once

#include "tests/tools/tvnbench/bench_fixture.h"

class LineTest : public BenchDirTest {
protected:
    void SetUp() override {
        BenchDirTest::SetUp();
        WriteBytes("tvnlog.log", {});
    }
    ProgramRun Tvnline(const std::vector<std::string>& words) {
        std::vector<std::string> argv = {(BuildDir() / "tvnline").string()};
        argv.insert(argv.end(), words.begin(), words.end());
        return RunProgram(argv, cwd_, "");
    }
    // /m with a serial number, answered yes, on the host or on the emulated PC.
    ProgramRun Market(const std::string& serial, bool dos = false) {
        if (!dos) return Tvnprog({"/m"}, serial + "\ny\n");
        return RunProgram({(BuildDir() / "tvnpc").string(), (BuildDir() / "TVNPROG.COM").string(), "/m"}, cwd_,
                          serial + "\ny\n");
    }
    bool DosBuilt() const {
        return std::filesystem::exists(BuildDir() / "tvnpc") && std::filesystem::exists(BuildDir() / "TVNPROG.COM");
    }
};

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
