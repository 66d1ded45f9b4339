#pragma once

#include <QString>

namespace veltro {

class ApiException;

// The text of a refused phone request, by the server's code.
QString phoneErrorText(const ApiException& error);

}  // namespace veltro
