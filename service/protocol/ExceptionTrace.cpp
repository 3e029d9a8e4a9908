/*
 * Learns what is being handled by throwing it again in a nested try, so it needs an active
 * handler: without one, throw ends the process.
 */
#include "protocol/ExceptionTrace.h"

#include <exception>
#include <string>

#include "base/DebugOutput.h"

void TraceCurrentException(std::string_view command) {
    std::string text = "unknown exception";
    try {
        throw;
    } catch (const std::exception& error) {
        text = error.what();
    } catch (...) {
    }
    std::string line = "Exception in ";
    line.append(command);
    line += ": ";
    line += text;
    line += "\n";
    OutputDebugStringA(line.c_str());
}
