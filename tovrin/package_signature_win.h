#pragma once
// The update archive's signature: its file fetched beside the archive, on the same connection,
// and the archive in the temp folder checked against it and the operator's key.

#include <string>

#include "tovrin/ftp_client.h"
#include "tovrin/minisign.h"
#include "win/handle_win.h"

// `UpdatePublicKey` of section "Tovrin" in the settings file `ini`, for ReadUpdateKeySetting.
std::string ReadUpdatePublicKeyText(const std::string& ini);

// Fetches `<package>.minisig` with `client` to "temp\\<package>.minisig" (the client's owner
// keeps that transfer within kSignatureFileLimit), deletes it again, and checks
// "temp\\<package>" against it. Good: `heldArchive` keeps the archive open, shared for reading
// only, so that nothing can change it before it is unpacked.
SignatureCheck CheckPackageSignature(Ferrix_FTP_Client::FTP_Client& client,
                                     const std::string& package, const MinisignPublicKey& key,
                                     win::Handle& heldArchive);

// The check of the archive at `path`, fetched as `package`, read once; `heldArchive` as above.
SignatureCheck CheckArchiveFile(const std::string& path, const std::string& package,
                                const std::string& signatureText, const MinisignPublicKey& key,
                                win::Handle& heldArchive);
