/*
 * Makes a throwaway certificate authority and a server certificate signed by it, and writes them
 * as PEM files. MakeDevCertificate checks the names, creates two P-256 keys, and builds each
 * certificate in the same order: NewCertificate for the common fields, then the issuer, the
 * extensions and finally the signature. The authority has to be finished first, because the server
 * certificate copies its name and key identifier. WritePem then puts each file in place by
 * renaming.
 */
#include "server/dev_certificate.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>

namespace vela::server {

namespace {

// Lets unique_ptr release the OpenSSL object on each return path, including the early error
// returns.
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

constexpr long kDay = 24 * 3600;

// Builds the extension from OpenSSL's text form. The context supplies the certificates that values
// like "hash" and "keyid" are computed from, so the subject's key must already be set.
bool AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    const bool ok = ext && X509_add_ext(cert, ext, -1) == 1;
    // X509_add_ext stores a copy, so this one is freed in either case; freeing null does nothing.
    X509_EXTENSION_free(ext);
    return ok;
}

// Returns a certificate with no issuer, extensions or signature yet; the caller adds them. Null
// means a step failed.
Cert NewCertificate(EVP_PKEY* key, const std::string& commonName, long days) {
    Cert cert(X509_new());
    if (!cert) return nullptr;
    // Versions count from zero, so 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    // A random serial: a new certificate never looks like an old one.
    BIGNUM* serial = BN_new();
    bool ok = serial && BN_rand(serial, 120, BN_RAND_TOP_ANY, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get())) != nullptr;
    BN_free(serial);
    // Starts a day in the past, so a device whose clock runs somewhat behind still accepts it.
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert.get()), -kDay) &&
         X509_gmtime_adj(X509_getm_notAfter(cert.get()), days * kDay) && X509_set_pubkey(cert.get(), key) == 1;
    X509_NAME* name = X509_get_subject_name(cert.get());
    // OpenSSL limits CN to 64 characters, so a longer name fails here.
    ok = ok && X509_NAME_add_entry_by_txt(name, "O", MBSTRING_UTF8,
                                          reinterpret_cast<const unsigned char*>("Vela development"), -1, -1, 0) &&
         X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                    reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0);
    return ok ? std::move(cert) : nullptr;
}

// Writes beside the target and renames over it, so a reader sees the old file or the complete new
// one, never half of one.
bool WritePem(const std::string& path, mode_t mode, const std::function<bool(FILE*)>& write) {
    const std::string temporary = path + ".tmp";
    // The mode given to open is narrowed by the umask and ignored if the temporary file already
    // exists; the fchmod after it settles the mode before anything is written.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return false;
    ::fchmod(fd, mode);
    FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        return false;
    }
    // fflush moves the data from the C buffer to the kernel and fsync from there to disk; both
    // must come before the rename.
    bool ok = write(f) && std::fflush(f) == 0 && ::fsync(fd) == 0;
    // fclose stands first so that it runs even after a failed write; it also closes fd, which the
    // stream owns by now.
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

std::string SubjectAltNames(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& n : names) {
        in6_addr any{};
        const bool ip = ::inet_pton(AF_INET, n.c_str(), &any) == 1 || ::inet_pton(AF_INET6, n.c_str(), &any) == 1;
        if (!out.empty()) out += ',';
        out += (ip ? "IP:" : "DNS:") + n;
    }
    return out;
}

// Reports the oldest queued error and clears the rest, so they cannot turn up in a later message.
std::string OpenSslError(const std::string& what) {
    const unsigned long code = ERR_get_error();
    char text[256] = "unknown error";
    if (code) ERR_error_string_n(code, text, sizeof text);
    ERR_clear_error();
    return what + ": " + text;
}

}  // namespace

// The authority's private key is never written and is gone on return. Each run therefore makes a
// new authority, and clients must be given the new dev-ca.pem.
std::optional<std::string> MakeDevCertificate(const std::string& folder, const std::vector<std::string>& names,
                                              DevCertificateFiles& files) {
    // Commas separate entries in the alternative names, so one inside a name would add entries of
    // its own. The range also keeps out spaces, control characters and bytes beyond ASCII.
    if (names.empty()) return "no host name or address for the certificate";
    for (const std::string& n : names)
        for (const char c : n)
            if (c == ',' || c < 0x21 || c > 0x7e) return "not a host name or address: " + n;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return "cannot create " + folder + ": " + ec.message();

    Key caKey(EVP_EC_gen("P-256"));
    Key serverKey(EVP_EC_gen("P-256"));
    if (!caKey || !serverKey) return OpenSslError("cannot make keys");

    // Names itself as issuer, which makes it a root. With pathlen:0 it can sign server
    // certificates but no further authorities.
    Cert ca = NewCertificate(caKey.get(), "Vela development CA", 3650);
    if (!ca || X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get())) != 1 ||
        !AddExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0") ||
        !AddExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !AddExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) <= 0)
        return OpenSslError("cannot make the development authority");

    // The first name also becomes the CN; all of them go into the alternative names. Signing comes
    // last because the signature covers everything set before it.
    Cert server = NewCertificate(serverKey.get(), names.front(), 825);
    if (!server || X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get())) != 1 ||
        !AddExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !AddExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature") ||
        !AddExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        !AddExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid") ||
        !AddExtension(server.get(), ca.get(), NID_subject_alt_name, SubjectAltNames(names)) ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) <= 0)
        return OpenSslError("cannot make the server certificate");

    const std::filesystem::path base(folder);
    files.caFile = (base / "dev-ca.pem").string();
    files.certFile = (base / "server-cert.pem").string();
    files.keyFile = (base / "server-key.pem").string();
    // The key is readable by its owner alone, while the two certificates are public and get 0644.
    // The null cipher means the key is stored without a passphrase.
    if (!WritePem(files.keyFile, 0600, [&](FILE* f) {
            return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
        }))
        return "cannot write " + files.keyFile;
    if (!WritePem(files.certFile, 0644, [&](FILE* f) { return PEM_write_X509(f, server.get()) == 1; }))
        return "cannot write " + files.certFile;
    if (!WritePem(files.caFile, 0644, [&](FILE* f) { return PEM_write_X509(f, ca.get()) == 1; }))
        return "cannot write " + files.caFile;
    return std::nullopt;
}

}  // namespace vela::server
