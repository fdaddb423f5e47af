// The window's words for what went wrong: a refused input is named by the
// window's own label for its field ("dl" under "v", "Filename_w").
#ifndef GALEVOX_WINDOW_MESSAGES_HPP
#define GALEVOX_WINDOW_MESSAGES_HPP

#include <QString>

#include <exception>
#include <string>

#include "driver/base/run_errors.hpp"

// The window's name for a field, after its labels.
std::string windowFieldName(galevox::RunField field);

// The message of an error for the error dialog.
QString windowMessage(const std::exception &error);

#endif
