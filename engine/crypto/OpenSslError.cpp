/*
 * Joins the queued OpenSSL errors, oldest first, into one text and empties the queue, so old
 * entries cannot appear in a later message.
 */
#include "crypto/OpenSslError.h"

#include <openssl/err.h>

namespace Engine::Crypto
{
std::string LastOpenSslError()
{
    std::string text;
    while (unsigned long code = ERR_get_error())
    {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        if (!text.empty())
            text += "; ";
        text += buffer;
    }
    return text.empty() ? "no detail" : text;
}
} // namespace Engine::Crypto
