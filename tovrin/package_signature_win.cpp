/*
 * Fetches the signature file, reads it under a size limit, and streams the archive through
 * MinisignCheck. CheckPackageSignature handles the transfer and its temporary file, then hands the
 * text to CheckArchiveFile, which opens the archive and reads it in pieces of 1 MiB. On success
 * the handle used for reading moves to the caller, so the bytes checked are the bytes later
 * unpacked. The "temp\\" paths are relative, so the working directory must already be set.
 */
#include "tovrin/package_signature_win.h"

#include <windows.h>

#include <vector>

#include "tovrin/tovrin_update.h"

namespace {

constexpr DWORD kReadPiece = 1024 * 1024;

// The signature file as fetched, or nothing when it is missing, unreadable or too large.
bool ReadSignatureFile(const std::string& path, std::string& text) {
    win::Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    // One byte more than the limit: a file of exactly the limit still leaves room for the read
    // that returns 0, while a full buffer proves the file too large.
    std::vector<char> buffer(static_cast<std::size_t>(kSignatureFileLimit) + 1);
    DWORD total = 0;
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.Get(), buffer.data() + total, static_cast<DWORD>(buffer.size()) - total,
                      &n, nullptr))
            return false;
        if (n == 0) break;
        total += n;
        if (total == buffer.size()) return false;
    }
    text.assign(buffer.data(), total);
    return true;
}

}  // namespace

std::string ReadUpdatePublicKeyText(const std::string& ini) {
    // A key is 56 characters: a value cut short at the buffer's end can never read as one.
    char value[512] = {};
    // A missing file, section or key gives an empty string. The returned count leaves out the
    // terminating NUL.
    const DWORD n = GetPrivateProfileStringA("Tovrin", "UpdatePublicKey", "", value,
                                             sizeof(value), ini.c_str());
    return std::string(value, n);
}

SignatureCheck CheckPackageSignature(Ferrix_FTP_Client::FTP_Client& client,
                                     const std::string& package, const MinisignPublicKey& key,
                                     win::Handle& heldArchive) {
    const std::string archive = "temp\\" + package;
    const std::string signaturePath = archive + ".minisig";
    const int code = client.Download(package + ".minisig", signaturePath, false);
    std::string signatureText;
    const bool fetched = code == 0 && ReadSignatureFile(signaturePath, signatureText);
    // Deleted whatever the outcome, so that a partial or unreadable signature file does not stay
    // in the temp folder.
    DeleteFileA(signaturePath.c_str());
    if (!fetched) return SignatureCheck::BadForm;

    return CheckArchiveFile(archive, package, signatureText, key, heldArchive);
}

SignatureCheck CheckArchiveFile(const std::string& path, const std::string& package,
                                const std::string& signatureText, const MinisignPublicKey& key,
                                win::Handle& heldArchive) {
    MinisignCheck check(key, signatureText);
    // A malformed signature or another key id is reported without opening the archive.
    if (check.Early() != SignatureCheck::Good) return check.Early();

    // No one may write, rename or delete the archive from the check until it is unpacked.
    win::Handle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return SignatureCheck::NoCrypto;
    LARGE_INTEGER size = {};
    // The size only helps to reserve memory, so failing to get it does not end the check.
    if (GetFileSizeEx(file.Get(), &size)) check.Reserve(static_cast<std::uint64_t>(size.QuadPart));
    std::vector<unsigned char> buffer(kReadPiece);
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file.Get(), buffer.data(), kReadPiece, &n, nullptr))
            return SignatureCheck::NoCrypto;
        if (n == 0) break;
        check.Add(buffer.data(), n);
    }
    const SignatureCheck result = check.Finish(package);
    // With any other result the local handle closes on return and heldArchive is left as it was,
    // so the caller can delete the archive.
    if (result == SignatureCheck::Good) heldArchive = std::move(file);
    return result;
}
