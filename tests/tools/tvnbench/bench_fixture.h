// A fresh directory per test in which tvnbench and tvnprog run as programs,
// with helpers to read and change the bench they leave there.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/e2e/run_program.h"

class BenchDirTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    ProgramRun Tvnbench(const std::vector<std::string>& words, const std::string& input = "");
    ProgramRun Tvnprog(const std::vector<std::string>& words, const std::string& input = "");

    std::filesystem::path Bench() const { return cwd_ / "tvnbench"; }
    nlohmann::json ReadBenchJson() const;
    void WriteBenchJson(const nlohmann::json& bench) const;
    // Reads tvnbench/bench.json, lets EDIT change it, writes it back.
    void EditBenchJson(const std::function<void(nlohmann::json&)>& edit) const;

    std::vector<uint8_t> ReadBytes(const std::filesystem::path& file) const;
    void WriteBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) const;

    std::filesystem::path root_, cwd_;
};

// A program started with pipes on its standard input and output, for a test
// that talks to it while it runs (RunProgram gives the input all at once).
class PipedProgram {
public:
    PipedProgram(const std::vector<std::string>& argv, const std::filesystem::path& dir);
    ~PipedProgram();
    // Reads what the program prints until the output holds TEXT or ends.
    bool ReadUntil(const std::string& text);
    void Write(const std::string& text);
    void Signal(int signal);
    // Closes its input, reads the rest of its output and returns the exit
    // status as RunProgram gives it.
    int Finish();
    const std::string& out() const { return out_; }

private:
    int pid_ = -1, input_ = -1, output_ = -1;
    std::string out_;
};

// Where tvnbench and tvnprog were built.
std::filesystem::path BuildDir();

// "tvnbench: " and the text: how both programs report a bad bench file.
std::string BenchError(const std::string& text);
