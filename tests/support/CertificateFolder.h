#pragma once

#include <filesystem>
#include <string>

#include "support/TemporaryFolder.h"

// Makes a development certificate set for the request server in `folder` with the script that
// scripts/run uses: "cacert.pem", "cert.pem" and "prikey.pem", the key encrypted with `password`.
// True when all three files are there.
bool MakeCertificateSet(const std::filesystem::path& folder, const std::string& password);

// One set for the whole test process, its key encrypted with the build's password.
const TemporaryFolder& SharedCertificates();

// Copies the shared set into `folder`, for a test that spoils it.
void CopySharedCertificates(const std::filesystem::path& folder);
