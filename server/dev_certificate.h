#pragma once
// A development certificate authority and a server certificate signed by
// it, for local play and tests: the game trusts the authority's file
// (caFile in its configuration) and the server presents the certificate.
// The authority's key is thrown away once it has signed, so the file the
// game trusts can vouch for this one server certificate and nothing else.

#include <optional>
#include <string>
#include <vector>

namespace vela::server {

struct DevCertificateFiles {
    std::string caFile;    // dev-ca.pem
    std::string certFile;  // server-cert.pem
    std::string keyFile;   // server-key.pem (readable by its owner only)
};

// Writes the three files into `folder` for the host names and IP addresses
// in `names` (the first is also the certificate's common name). nullopt
// on success, otherwise what failed.
std::optional<std::string> MakeDevCertificate(const std::string& folder, const std::vector<std::string>& names,
                                              DevCertificateFiles& files);

}  // namespace vela::server
