// settings.dat as found in the writable folder: whatever a crash, a full disk
// or another program left there.
#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "engine/core/EventLog.h"
#include "engine/files/Files.h"
#include "engine/files/Settings.h"

namespace {

std::string toHex(const std::string& bytes) {
    static const char* const kDigits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xf];
    }
    return out;
}

// The lines between the header and the end line.
std::string recordsOf(const std::string& file) {
    const size_t from = file.find('\n');
    const size_t to = file.rfind("end ");
    FUZZ_CHECK(from != std::string::npos && to != std::string::npos && to > from);
    return file.substr(from + 1, to - from - 1);
}

std::unique_ptr<engine::Settings> g_settings;

// A store that reads the file afresh, as a new run would.
engine::Settings* reload() {
    const engine::EngineConfig& config = fuzz::engineContext().config();
    g_settings = std::make_unique<engine::Settings>(*engine::Files::getInstance(), config.settingsFileName,
                                                    config.settingsFormatTag);
    return g_settings.get();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::engineContext();
    engine::Files::getInstance()->setWritableFolder(fuzz::scratchDirectory());
    // Settings values reach the event log as they are: every line must stay
    // one JSON object that a reader takes, whatever the bytes.
    engine::EventLog::setSink([](const std::string& type, const engine::EventLog::Fields& fields, double time) {
        const std::string line = engine::EventLog::toJsonLine(type, fields, time);
        FUZZ_CHECK(line.find('\n') == std::string::npos);
        FUZZ_CHECK(nlohmann::json::accept(line));
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    engine::Settings* settings = reload();
    const std::string path = settings->getFilePath();
    std::remove((path + ".broken").c_str());
    fuzz::writeFile(path, input);

    // The reads the game makes; a file that does not parse reads as empty.
    settings->getBool("USER_DEFAULT_IS_MUSIC", true);
    settings->getBool("USER_DEFAULT_IS_FIRST_GAME", false);
    settings->getInt("USER_DEFAULT_CLEAR_COUNT", 0);
    settings->getString("USER_DEFAULT_BEST_SCORE_SCRAMBLED", "");

    // One entry with a key and value of any bytes, then a flush.
    const std::string key = "FUZZ_" + input.substr(0, 4);
    const std::string value = input.substr(input.size() / 2);
    settings->setString(key, value);
    FUZZ_CHECK(settings->flush());
    const std::string written = fuzz::readFile(path);

    if (fuzz::exists(path + ".broken")) {
        // Not ours: kept aside byte for byte.
        FUZZ_CHECK(fuzz::readFile(path + ".broken") == input);
    } else {
        // Ours: every record of it survives the flush, unless it was the key set above.
        const std::string records = recordsOf(input);
        const std::string keyHex = toHex(key);
        for (size_t at = 0; at < records.size();) {
            const size_t nl = records.find('\n', at);
            FUZZ_CHECK(nl != std::string::npos);
            const std::string line = records.substr(at, nl - at + 1);
            if (line.compare(2, keyHex.size() + 1, keyHex + " ") != 0)
                FUZZ_CHECK(written.find("\n" + line) != std::string::npos);
            at = nl + 1;
        }
    }

    // What was written reads back the same and is written again unchanged.
    settings = reload();
    FUZZ_CHECK(settings->hasKey(key));
    FUZZ_CHECK(settings->getString(key, "\x01") == value);
    FUZZ_CHECK(settings->flush());
    FUZZ_CHECK(fuzz::readFile(path) == written);
    FUZZ_CHECK(!fuzz::exists(path + ".tmp"));
    return 0;
}
