#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/TemporaryFolder.h"

// Makes a development certificate set for the request server in `folder` with the script that
// scripts/run uses: "cacert.pem", "cert.pem" and "prikey.pem", the key encrypted with `password`,
// the server's certificate for 127.0.0.1, localhost and the further `names`. True when all three
// files are there.
bool MakeCertificateSet(const std::filesystem::path& folder, const std::string& password,
                        const std::vector<std::string>& names = {});

// One set for the whole test process, its key encrypted with the build's password.
const TemporaryFolder& SharedCertificates();

// Copies the shared set into `folder`, for a test that spoils it.
void CopySharedCertificates(const std::filesystem::path& folder);
