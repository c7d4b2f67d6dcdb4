#include "platform/keychain.hpp"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

// QtKeychain reaches the Keychain on the Mac and the Secret Service on Linux, so this file serves both.

namespace vantor {
namespace {

QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// Runs a job to its end on this thread.
void run(QKeychain::Job& job, std::string_view account) {
    job.setAutoDelete(false);
    // A "fallback" would keep the password in a plain settings file.
    job.setInsecureFallback(false);
    job.setKey(qt_text(account));

    QEventLoop loop;
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    if (!finished) loop.exec();
}

std::string reason(const QKeychain::Job& job) {
    const QString text = job.errorString();
    return text.isEmpty() ? fmt::format("error code {}", static_cast<int>(job.error())) : text.toStdString();
}

class SystemKeychain final : public PasswordStore {
  public:
    Result<std::string> password(std::string_view account) override {
        QKeychain::ReadPasswordJob job(qt_text(keychain_service));
        run(job, account);
        if (job.error() != QKeychain::NoError) return fail_with(missing_password_text(account, reason(job)));
        return password_from_bytes(job.binaryData().toStdString());
    }

    Result<void> store_password(std::string_view account, std::string_view password) override {
        // Writing replaces the password of an item that is there already.
        QKeychain::WritePasswordJob job(qt_text(keychain_service));
        job.setBinaryData(QByteArray(password.data(), static_cast<qsizetype>(password.size())));
        run(job, account);
        if (job.error() != QKeychain::NoError) return fail_with(store_password_failure_text(reason(job)));
        return {};
    }
};

}  // namespace

std::unique_ptr<PasswordStore> system_keychain() {
    return std::make_unique<SystemKeychain>();
}

}  // namespace vantor
