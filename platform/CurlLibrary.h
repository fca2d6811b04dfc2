#pragma once
// libcurl, loaded when the first transfer needs it rather than by the program
// loader at every start: the library and the thirty it brings in (TLS,
// Kerberos, LDAP, ...) cost start-up time that most starts never use.
// The table holds exactly the functions the transfers call; their types come
// from curl.h, so a call through a slot is checked as a direct call would be.
#include <curl/curl.h>

#include <string>

namespace rt {

// Every libcurl function the suite calls: the table's slot, then the symbol.
#define QUIRELLE_CURL_FUNCTIONS(X)                  \
    X(global_init, curl_global_init)                \
    X(easy_init, curl_easy_init)                    \
    X(easy_setopt, curl_easy_setopt)                \
    X(easy_getinfo, curl_easy_getinfo)              \
    X(easy_strerror, curl_easy_strerror)            \
    X(easy_cleanup, curl_easy_cleanup)              \
    X(multi_init, curl_multi_init)                  \
    X(multi_setopt, curl_multi_setopt)              \
    X(multi_add_handle, curl_multi_add_handle)      \
    X(multi_remove_handle, curl_multi_remove_handle) \
    X(multi_socket_action, curl_multi_socket_action) \
    X(multi_info_read, curl_multi_info_read)        \
    X(multi_cleanup, curl_multi_cleanup)            \
    X(url, curl_url)                                \
    X(url_set, curl_url_set)                        \
    X(url_get, curl_url_get)                        \
    X(url_cleanup, curl_url_cleanup)                \
    X(free, curl_free)

struct CurlLibrary {
    static constexpr const char* kName = "libcurl.so.4";

#define QUIRELLE_CURL_SLOT(slot, symbol) decltype(&::symbol) slot = nullptr;
    QUIRELLE_CURL_FUNCTIONS(QUIRELLE_CURL_SLOT)
#undef QUIRELLE_CURL_SLOT

    // The library and every slot above were found. When not, every slot is
    // empty and failure says why, naming the library.
    bool loaded = false;
    std::string failure;

    // The process's table: loaded on the first call, once, from any thread.
    static const CurlLibrary& Get();
    // A table loaded afresh from the named library (Get uses kName).
    static CurlLibrary Load(const char* name);
};

} // namespace rt
