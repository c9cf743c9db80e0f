#pragma once

#include "reflection/Reflection.h"

#include <string>
#include <vector>

// The engine's log. Every call appends one record to the in-memory log (shown by the
// editor's console) and two lines to the log file ("LumoraLib/LumoraEngine.log"): "Release Mode: "
// and the record's reflected text, each ended by CR LF. Safe to call from tasks.
class LUMORA_API Debug {
    LUMORA_OBJECT(Debug, "Debug")

public:
    Debug() = default;
    Debug(std::string message, std::string systemError, std::string timestamp);
    Debug(const Debug&) = default;
    Debug& operator=(const Debug&) = default;
    virtual ~Debug() = default;

    static void Log(const char* message);
    static void Log(const wchar_t* message);
    static void Log(const std::wstring& message);
    static void Log(const Reflection::Type& value);
    static void LogWarning(const std::string& message);
    // Adds the runtime library's text for the current errno.
    static void LogError(const std::string& message);

    // Timing interface: kept for callers, measures nothing.
    static void StartTimer() {}
    static float EndTimer() { return 0.0f; }
    static std::string GetStats() { return std::string(); }

    // A copy of the in-memory log.
    static std::vector<Debug> GetRecords();
    static std::size_t GetRecordCount();

    const std::string& GetMessage() const { return message; }
    const std::string& GetSystemError() const { return systemError; }
    const std::string& GetTimestamp() const { return timestamp; }

    // Where the log file goes by default (relative to the data folder, the working
    // folder of a run). A run whose data folder cannot take it writes the log into the
    // player's data folder instead (see LumoraEngine::Start).
    static constexpr const char* LogPath = "LumoraLib/LumoraEngine.log";
    // The log file now written (a UTF-8 path); safe to call from any thread.
    static void SetLogFile(const std::string& path);
    static std::string GetLogFile();

private:
    static void Write(std::string message, std::string systemError);

    std::string message;
    std::string systemError;
    std::string timestamp;
};
