// SPDX-License-Identifier: GPL-3.0-or-later
#include "transfer/server_identity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <arpa/inet.h>
#include <libssh/libssh.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <memory>

namespace lumaport {

using namespace Qt::StringLiterals;

namespace {

QString hexFingerprint(QByteArrayView digest)
{
    return QString::fromLatin1(digest.toByteArray().toHex(':').toUpper());
}

QString certificateSubject(X509* certificate)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> text(BIO_new(BIO_s_mem()), BIO_free);
    X509_NAME_print_ex(text.get(), X509_get_subject_name(certificate), 0, XN_FLAG_RFC2253);
    char* data = nullptr;
    const long length = BIO_get_mem_data(text.get(), &data);
    return QString::fromUtf8(data, length);
}

bool namesHost(X509* certificate, const QString& host)
{
    const QByteArray name = host.toLatin1();
    in6_addr address{};
    const bool isAddress =
        ::inet_pton(AF_INET, name.constData(), &address) == 1 || ::inet_pton(AF_INET6, name.constData(), &address) == 1;
    return isAddress ? X509_check_ip_asc(certificate, name.constData(), 0) == 1
                     : X509_check_host(certificate, name.constData(), size_t(name.size()), 0, nullptr) == 1;
}

int requestIndex()
{
    static const int index = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    return index;
}

// The chain is checked against the system's certificates by OpenSSL and the name by us, so that a certificate
// the user trusted for this server goes through whatever is wrong with it, and only that one.
int onVerify(int preverified, X509_STORE_CTX* store)
{
    auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto& check = *static_cast<IdentityCheck*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), requestIndex()));
    X509* leaf = X509_STORE_CTX_get0_cert(store);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!leaf || !X509_digest(leaf, EVP_sha256(), digest, &length))
        return 0;
    const QString fingerprint = hexFingerprint(QByteArrayView(digest, length));
    if (fingerprint == check.trustedFingerprint) {
        X509_STORE_CTX_set_error(store, X509_V_OK);
        return 1;
    }
    QString reason;
    if (!preverified)
        reason = QString::fromUtf8(X509_verify_cert_error_string(X509_STORE_CTX_get_error(store)));
    else if (X509_STORE_CTX_get_error_depth(store) == 0 && !namesHost(leaf, check.server.host))
        reason = QStringLiteral("it was made out for another name than %1").arg(check.server.host);
    if (reason.isEmpty())
        return 1;
    if (!check.refusedIdentity)
        check.refusedIdentity = ServerIdentity{ServerIdentity::Kind::Certificate, check.server.name(), fingerprint,
                                               certificateSubject(leaf), reason};
    return 0;
}

CURLcode onSslContext(CURL*, void* context, void* user)
{
    auto* ssl = static_cast<SSL_CTX*>(context);
    SSL_CTX_set_ex_data(ssl, requestIndex(), user);
    SSL_CTX_set_verify(ssl, SSL_VERIFY_PEER, onVerify);
    return CURLE_OK;
}

QString keyTypeName(int type)
{
    switch (type) {
    case CURLKHTYPE_RSA1:
    case CURLKHTYPE_RSA:
        return QStringLiteral("ssh-rsa");
    case CURLKHTYPE_DSS:
        return QStringLiteral("ssh-dss");
    case CURLKHTYPE_ECDSA:
        return QStringLiteral("ecdsa-sha2");
    case CURLKHTYPE_ED25519:
        return QStringLiteral("ssh-ed25519");
    default:
        return QStringLiteral("unknown");
    }
}

int onHostKey(void* user, int type, const char* key, size_t length)
{
    auto& check = *static_cast<IdentityCheck*>(user);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(key, qsizetype(length)), QCryptographicHash::Sha256);
    const QString fingerprint = u"SHA256:"_s + QString::fromLatin1(digest.toBase64(QByteArray::OmitTrailingEquals));
    if (fingerprint == check.trustedFingerprint)
        return CURLKHMATCH_OK;
    check.refusedIdentity = ServerIdentity{ServerIdentity::Kind::HostKey, check.server.name(), fingerprint,
                                           keyTypeName(type), QStringLiteral("the server is not known yet")};
    return CURLKHMATCH_MISMATCH;
}

} // namespace

void checkServerIdentity(CURL* curl, IdentityCheck& check)
{
    if (check.server.usesTls()) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &check);
        // onVerify checks the name; a libcurl on another TLS library checks it itself and trusts nothing more.
        const bool ownCheck = curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, onSslContext) == CURLE_OK;
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, ownCheck ? 0L : 2L);
    }
    if (check.server.scheme == FtpServerAddress::Scheme::Sftp) {
        curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYFUNCTION, onHostKey);
        curl_easy_setopt(curl, CURLOPT_SSH_HOSTKEYDATA, &check);
    }
}

QByteArray userKeyFile()
{
    const QDir keys(QDir::homePath() + u"/.ssh"_s);
    for (const QString& name : {u"id_ed25519"_s, u"id_rsa"_s}) {
        if (keys.exists(name))
            return QFile::encodeName(keys.filePath(name));
    }
    return {};
}

bool keyNeedsPassphrase(const QByteArray& keyFile)
{
    QFile file(QFile::decodeName(keyFile));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = file.read(64 * 1024);
    if (text.contains("Proc-Type: 4,ENCRYPTED") || text.contains("-----BEGIN ENCRYPTED PRIVATE KEY-----"))
        return true; // PEM
    constexpr QByteArrayView begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
    const qsizetype start = text.indexOf(begin);
    const qsizetype end = text.indexOf("-----END", start);
    if (start < 0 || end < 0)
        return false;
    // "openssh-key-v1" and a NUL, then the name of the cipher as a length and bytes: "none" when not encrypted.
    const QByteArray blob = QByteArray::fromBase64(text.mid(start + begin.size(), end - start - begin.size()));
    constexpr QByteArrayView magic("openssh-key-v1\0", 15);
    if (!blob.startsWith(magic) || blob.size() < magic.size() + 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(blob.constData() + magic.size());
    return blob.mid(magic.size() + 4, length) != "none";
}

bool passphraseOpensKey(const QByteArray& keyFile, const QString& passphrase)
{
    ssh_key key = nullptr;
    const int read =
        ssh_pki_import_privkey_file(keyFile.constData(), passphrase.toUtf8().constData(), nullptr, nullptr, &key);
    if (key)
        ssh_key_free(key);
    return read == SSH_OK;
}

} // namespace lumaport
