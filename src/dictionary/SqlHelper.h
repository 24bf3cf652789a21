#pragma once
#include <string>

// Owns the working copy of the dictionary in the writable folder.
class SqlHelper {
public:
    static SqlHelper* getInstance();
    // Tests: forget the singleton (the next getInstance sets up again).
    static void destroyInstance();
    void createDB();
    void setupInternal(std::string fileName, bool checkVersion);
    void setupDatabase(std::string path, bool checkVersion);
    std::string getDBPath() const { return dbPath; }
    // The dictionary as shipped; "" when it cannot be found.
    std::string getAssetPath() const;

private:
    std::string dbPath;
};
