#include "dictionary/WordController.h"

#include <sqlite3.h>

#include "dictionary/DictionaryFile.h"
#include "dictionary/SqlHelper.h"

engine::ValueVector WordController::getWordFurigana(std::string word) {
    engine::ValueVector readings;
    SqlHelper* helper = SqlHelper::getInstance();

    // Read-only, so a missing working copy is not created empty.
    sqlite3* db = dictionaryfile::openForReading(helper->getDBPath(), false);
    if (!db) {
        // A fresh copy; where none can be made (a full disk, a folder in
        // its place) the shipped file answers.
        helper->createDB();
        db = dictionaryfile::openForReading(helper->getDBPath(), false);
        if (!db) db = dictionaryfile::openForReading(helper->getAssetPath(), true);
        if (!db) return readings;
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "select furigana from word where name = ?", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(statement, 1, word.data(), static_cast<int>(word.size()), SQLITE_TRANSIENT) == SQLITE_OK) {
        while (sqlite3_step(statement) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
            const int length = sqlite3_column_bytes(statement, 0);
            readings.emplace_back(text ? std::string(text, static_cast<size_t>(length)) : std::string());
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return readings;
}
