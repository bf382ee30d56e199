/*
 * Builds the exception that carries a failure's kind beside its message.
 */
#include "platform_integration/error.hpp"

namespace platform_integration {

PlatformError::PlatformError(Kind kind, const std::string& message)
    : std::runtime_error(message), kind_(kind) {}

}  // namespace platform_integration
