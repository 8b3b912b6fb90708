#pragma once
// The network library is opened at the first transfer over the network, not
// at process start (see curl_library.cpp).

#include <string>

namespace orin::net {

// Why a transfer cannot start: the library could not be opened, or says so.
std::string CurlLibraryError();

}  // namespace orin::net
