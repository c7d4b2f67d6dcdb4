#pragma once

#include "app/task_runner.hpp"
#include "library/config.hpp"
#include "library/password_store.hpp"
#include "server/native_sessions.hpp"
#include "server/subsonic_client.hpp"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace vantor {

/// The server connection the player works for: the stored configuration, the keychain, and the
/// connection generation that every background result is checked against, so that nothing of a
/// server no longer in use lands in the view. Main thread only; `run`'s work runs on the runner.
class Session : public QObject {
    Q_OBJECT

  public:
    Session(std::optional<Config> config, PasswordStore& passwords, TaskRunner& runner,
            QObject* parent = nullptr);
    /// Waits for the background work, whose answers then go nowhere.
    ~Session() override;

    const std::optional<Config>& config() const { return config_; }
    PasswordStore& passwords() { return passwords_; }
    std::uint64_t connection_generation() const { return generation_; }

    /// Present while signed in.
    const std::optional<SubsonicClient>& subsonic_client() const { return client_; }

    /// The account's native session, shared with the background work that needs it.
    const std::shared_ptr<NativeSessions>& native_sessions() const { return native_sessions_; }
    /// Signed in with `client`, or signed out with none; `client_set` tells of a client.
    void set_subsonic_client(std::optional<SubsonicClient> client);

    /// The same account, connected again: nothing under way is dropped.
    void adopt_config(Config config) { config_ = std::move(config); }

    /// Another server from now on: every result still under way is dropped when it arrives.
    void switch_to(std::optional<Config> config);

    /// Runs `work` in the background and hands its result to `done` on the main thread, unless
    /// the connection changed meanwhile.
    template <class T>
    void run(std::function<T()> work, std::function<void(T)> done) {
        run_reporting<T>(std::move(work), [done = std::move(done)](T result, bool current) {
            if (current) done(std::move(result));
        });
    }

    /// As `run`, except that `done` always runs, told whether the connection is still the one the
    /// work started on: a flag that the work holds can then be let go of whatever happened.
    template <class T>
    void run_reporting(std::function<T()> work, std::function<void(T, bool current)> done) {
        run_on<T>(runner_, std::move(work), std::move(done));
    }

    /// As `run_reporting`, on a runner of the caller's own, for work that may wait long.
    template <class T>
    void run_on(TaskRunner& runner, std::function<T()> work, std::function<void(T, bool current)> done) {
        const std::uint64_t generation = generation_;
        runner.run([self = QPointer<Session>(this), generation, work = std::move(work),
                    done = std::move(done)]() mutable {
            auto result = std::make_shared<T>(work());
            if (self.isNull()) return;
            QMetaObject::invokeMethod(
                self.data(),
                [self, generation, result, done] {
                    if (self) done(std::move(*result), self->generation_ == generation);
                },
                Qt::QueuedConnection);
        });
    }

  signals:
    void connection_changed();
    /// A client is present from now on: what waited for a sign-in may be fetched.
    void client_set();

  private:
    std::optional<Config> config_;
    PasswordStore& passwords_;
    TaskRunner& runner_;
    std::uint64_t generation_ = 0;
    std::optional<SubsonicClient> client_;
    std::shared_ptr<NativeSessions> native_sessions_ = std::make_shared<NativeSessions>();
};

}  // namespace vantor
