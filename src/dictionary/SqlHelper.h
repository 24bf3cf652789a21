#pragma once
#include <string>

// Owns the working copy of the dictionary in the writable folder.
class SqlHelper {
public:
    // Made (and the working copy set up) on first use; lives as long as the
    // engine context.
    static SqlHelper* getInstance();
    void createDB();
    void setupInternal(std::string fileName, bool checkVersion);
    void setupDatabase(std::string path, bool checkVersion);
    std::string getDBPath() const { return dbPath; }
    // The dictionary as shipped; "" when it cannot be found.
    std::string getAssetPath() const;

private:
    std::string dbPath;
};
