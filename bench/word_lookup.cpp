// What the player waits for in the dictionary: one word lookup as the game
// makes it (open, query, close) against a bare indexed query on a connection
// kept open, and the first-run copy of the database against a plain file copy.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "dictionary/SqlHelper.h"
#include "dictionary/WordController.h"
#include "app/GameApplication.h"
#include "engine/core/EngineContext.h"
#include "engine/files/Files.h"

namespace {

namespace fs = std::filesystem;

const char* const kWords[] = {"猫", "しりとり", "学校", "コーヒー", "存在しない単語"};
constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

std::string assetPath() { return std::string(SOLOCHAIN_BINARY_DIR) + "/assets/DB/dictionary_master.db"; }

// Resources from the build's asset folder; a writable folder of our own.
fs::path prepareFolders() {
    static const fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("solochain-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        auto* files = engine::Files::getInstance();
        files->setResourceRoot(std::string(SOLOCHAIN_BINARY_DIR) + "/assets");
        files->setSearchFolders({"DB"});
        files->setWritableFolder(d.string());
        return d;
    }();
    return dir;
}

bool haveAsset(benchmark::State& state) {
    if (fs::exists(assetPath())) return true;
    state.SkipWithError(("no dictionary at " + assetPath() + "; build the assets first").c_str());
    return false;
}

void BM_GetWordFurigana(benchmark::State& state) {
    if (!haveAsset(state)) return;
    prepareFolders();
    SqlHelper::getInstance();  // the first-run set-up is measured on its own below
    size_t i = 0, found = 0;
    for (auto _ : state) {
        found += WordController::getWordFurigana(kWords[i++ % kWordCount]).size();
    }
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_GetWordFurigana);

void BM_RawIndexedQuery(benchmark::State& state) {
    if (!haveAsset(state)) return;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(assetPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        state.SkipWithError("cannot open the dictionary");
        return;
    }
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const std::string word = kWords[i++ % kWordCount];
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "select furigana from word where name = ?", -1, &statement, nullptr);
        sqlite3_bind_text(statement, 1, word.data(), static_cast<int>(word.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) found += static_cast<size_t>(sqlite3_column_bytes(statement, 0));
        sqlite3_finalize(statement);
    }
    benchmark::DoNotOptimize(found);
    sqlite3_close(db);
}
BENCHMARK(BM_RawIndexedQuery);

void BM_FirstRunCopy(benchmark::State& state) {
    if (!haveAsset(state)) return;
    const fs::path copy = prepareFolders() / "dictionary_master.db";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(copy);
        state.ResumeTiming();
        SqlHelper fresh;  // as the first lookup of a run sets it up: no working copy, so it copies the asset
        fresh.setupInternal("dictionary_master.db", true);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(assetPath())));
}
BENCHMARK(BM_FirstRunCopy)->Unit(benchmark::kMillisecond);

void BM_PlainFileCopy(benchmark::State& state) {
    if (!haveAsset(state)) return;
    const fs::path copy = prepareFolders() / "plain_copy.db";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove(copy);
        state.ResumeTiming();
        fs::copy_file(assetPath(), copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(assetPath())));
}
BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    {
        engine::EngineContext context(GameApplication::engineConfig());
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    std::error_code ec;
    fs::remove_all(prepareFolders(), ec);
    return 0;
}
