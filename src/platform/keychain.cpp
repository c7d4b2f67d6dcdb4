#include "platform/keychain.hpp"

#include <QCoreApplication>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

// QtKeychain reaches the Keychain on the Mac and the Secret Service on Linux, so this file serves both.
//
// QtKeychain queues its jobs in one object of its own, made on the thread that starts the first
// job, and its D-Bus use expects that thread to run its event loop for good. Jobs started from
// other threads race on that queue, and once that first thread is gone the queue never moves
// again. So every job of the process runs, one after another, on one thread kept for that alone,
// and the callers wait for their answer with a time limit.

namespace vantor {
namespace {

using Clock = std::chrono::steady_clock;

QString qt_text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

constexpr std::string_view no_answer = "the keyring did not answer";

/// One read or write, from the caller's question to the keychain's answer.
struct Call {
    /// Makes the job, on the keychain's thread.
    std::function<QKeychain::Job*()> make_job;
    bool answered = false;
    /// The caller stopped waiting; a call not yet started is then never started.
    bool abandoned = false;
    QKeychain::Error error = QKeychain::NoError;
    QString error_text;
    QByteArray data;
};

/// The process's one keychain thread. It ends with the application, and no exit waits for it: a
/// job that hangs in the keyring keeps it, and nothing else, and the process may still end.
class KeychainThread {
  public:
    static KeychainThread& instance() {
        // Never destroyed, so that no exit waits for a thread that a keyring holds.
        static auto* const thread = new KeychainThread;
        return *thread;
    }

    /// Waits for the answer until `deadline`, or until `hurry` (a time point in the steady
    /// clock's ticks) passes. Safe from any thread but the keychain's.
    std::shared_ptr<Call> ask(std::function<QKeychain::Job*()> make_job, Clock::time_point deadline,
                              const std::atomic<Clock::rep>& hurry) {
        auto call = std::make_shared<Call>();
        call->make_job = std::move(make_job);
        std::unique_lock lock(mutex_);
        // A job that outlived its caller's patience and still runs: the keyring is not answering,
        // and a new call would only wait behind it.
        if (ended_ || (running_ && running_->abandoned)) return unanswered();
        queue_.push_back(call);
        if (!running_) post_next();
        const auto until = [&] {
            return std::min(deadline, Clock::time_point(Clock::duration(hurry.load())));
        };
        while (!call->answered && !ended_ && Clock::now() < until()) changed_.wait_until(lock, until());
        if (!call->answered) {
            call->abandoned = true;
            return unanswered();
        }
        return call;
    }

    /// Wakes every caller, so that each looks at its time again.
    void wake() {
        const std::lock_guard lock(mutex_);
        changed_.notify_all();
    }

  private:
    KeychainThread() {
        std::promise<std::pair<QObject*, QEventLoop*>> started;
        auto context = started.get_future();
        std::thread([this, &started] {
            {
                QObject here;
                QEventLoop loop;
                started.set_value({&here, &loop});
                loop.exec();
                // No call is started after this, so that none is posted to the context gone.
                const std::lock_guard lock(mutex_);
                ended_ = true;
            }
            changed_.notify_all();
        }).detach();
        std::tie(context_, loop_) = context.get();
        // The keychain's jobs use the application's objects, so its thread ends with the
        // application: a job that hangs in the keyring then waits no longer.
        qAddPostRoutine([] { instance().end(); });
    }

    /// Ends the keychain's thread, waiting a moment at most: a job under way may hold it longer.
    void end() {
        std::unique_lock lock(mutex_);
        if (!ended_) QMetaObject::invokeMethod(loop_, &QEventLoop::quit, Qt::QueuedConnection);
        changed_.wait_for(lock, std::chrono::milliseconds(200), [this] { return ended_; });
    }

    /// A call of its own, since the keychain's thread may still write to the one given up.
    static std::shared_ptr<Call> unanswered() {
        auto answer = std::make_shared<Call>();
        answer->error = QKeychain::OtherError;
        answer->error_text = qt_text(no_answer);
        return answer;
    }

    /// Called with the lock held.
    void post_next() {
        if (ended_) return;
        QMetaObject::invokeMethod(
            context_, [this] { start_next(); }, Qt::QueuedConnection);
    }

    /// On the keychain's thread.
    void start_next() {
        std::shared_ptr<Call> call;
        {
            const std::lock_guard lock(mutex_);
            // Several callers may have asked for a start; one job runs at a time.
            if (running_) return;
            while (!queue_.empty() && queue_.front()->abandoned) queue_.pop_front();
            if (queue_.empty()) return;
            call = queue_.front();
            queue_.pop_front();
            running_ = call;
        }
        QKeychain::Job* job = call->make_job();
        job->setAutoDelete(true);
        // A "fallback" would keep the password in a plain settings file.
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, context_, [this, call](QKeychain::Job* done) {
            const std::lock_guard lock(mutex_);
            call->error = done->error();
            call->error_text = done->errorString();
            if (const auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(done))
                call->data = read->binaryData();
            call->answered = true;
            running_.reset();
            changed_.notify_all();
            if (!queue_.empty()) post_next();
        });
        job->start();
    }

    QObject* context_ = nullptr;
    QEventLoop* loop_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Call>> queue_;
    std::shared_ptr<Call> running_;
    /// The thread left its event loop, with the application.
    bool ended_ = false;
};

std::string reason(const Call& call) {
    return call.error_text.isEmpty() ? fmt::format("error code {}", static_cast<int>(call.error))
                                     : call.error_text.toStdString();
}

class SystemKeychain final : public PasswordStore {
  public:
    explicit SystemKeychain(std::chrono::milliseconds answer_within) : answer_within_(answer_within) {}

    Result<std::string> password(std::string_view account) override {
        const auto call = ask([key = qt_text(account)]() -> QKeychain::Job* {
            auto* job = new QKeychain::ReadPasswordJob(qt_text(keychain_service));
            job->setKey(key);
            return job;
        });
        if (call->error != QKeychain::NoError)
            return fail_with(missing_password_text(account, reason(*call)));
        return password_from_bytes(call->data.toStdString());
    }

    Result<void> store_password(std::string_view account, std::string_view password) override {
        // Writing replaces the password of an item that is there already.
        const auto call = ask([key = qt_text(account),
                               bytes = QByteArray(password.data(), static_cast<qsizetype>(password.size()))] {
            auto* job = new QKeychain::WritePasswordJob(qt_text(keychain_service));
            job->setKey(key);
            job->setBinaryData(bytes);
            return job;
        });
        if (call->error != QKeychain::NoError) return fail_with(store_password_failure_text(reason(*call)));
        return {};
    }

    void stop_waiting() override {
        hurry_ = std::min(hurry_.load(), (Clock::now() + moment).time_since_epoch().count());
        KeychainThread::instance().wake();
    }

  private:
    static constexpr std::chrono::milliseconds moment{500};

    std::shared_ptr<Call> ask(std::function<QKeychain::Job*()> make_job) {
        return KeychainThread::instance().ask(std::move(make_job), Clock::now() + answer_within_, hurry_);
    }

    std::chrono::milliseconds answer_within_;
    std::atomic<Clock::rep> hurry_ = Clock::time_point::max().time_since_epoch().count();
};

}  // namespace

std::unique_ptr<PasswordStore> system_keychain(std::chrono::milliseconds answer_within) {
    KeychainThread::instance();
    return std::make_unique<SystemKeychain>(answer_within);
}

}  // namespace vantor
