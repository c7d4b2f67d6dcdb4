// A desktop's session manager, as small as the player's journeys need: it takes the programs that
// the X session protocol brings to it, and on SIGUSR1 ends the session as a logout does. Each
// program is asked to save itself for a shutdown, may interact, and is told to die once it has
// saved. One line on standard output for each step.
//
//     session_manager ADDRESS_FILE      writes the value of SESSION_MANAGER for the programs there

#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

int wake_pipe[2] = {-1, -1};
std::vector<SmsConn> clients;
std::vector<IceConn> connections;
bool ending = false;

extern "C" void on_end_asked(int /*number*/) {
    const char byte = 1;
    static_cast<void>(::write(wake_pipe[1], &byte, 1));
}

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

Status register_client(SmsConn client, SmPointer /*data*/, char* previous_id) {
    std::free(previous_id);
    char* id = SmsGenerateClientID(client);
    static char fallback[] = "1vantor-journey";
    SmsRegisterClientReply(client, id != nullptr ? id : fallback);
    std::free(id);
    say("registered");
    // What a session manager asks of a program that has just joined.
    SmsSaveYourself(client, SmSaveLocal, False, SmInteractStyleNone, False);
    return 1;
}

void interact_request(SmsConn client, SmPointer /*data*/, int /*dialog*/) {
    say("interaction asked");
    SmsInteract(client);
}

void save_yourself_done(SmsConn client, SmPointer /*data*/, Bool success) {
    say(success != 0 ? "saved" : "not saved");
    if (!ending) return;
    say("die");
    SmsDie(client);
}

void close_connection(SmsConn client, SmPointer /*data*/, int count, char** reasons) {
    SmFreeReasons(count, reasons);
    std::erase(clients, client);
    SmsCleanUp(client);
    say("gone");
}

void set_properties(SmsConn /*client*/, SmPointer /*data*/, int count, SmProp** properties) {
    for (int i = 0; i < count; ++i) SmFreeProperty(properties[i]);
    std::free(static_cast<void*>(properties));
}

void delete_properties(SmsConn /*client*/, SmPointer /*data*/, int count, char** names) {
    for (int i = 0; i < count; ++i) std::free(names[i]);
    std::free(static_cast<void*>(names));
}

Status new_client(SmsConn client, SmPointer /*data*/, unsigned long* mask, SmsCallbacks* callbacks,
                  char** /*failure*/) {
    clients.push_back(client);
    *callbacks = {};
    callbacks->register_client.callback = register_client;
    callbacks->interact_request.callback = interact_request;
    callbacks->interact_done.callback = [](SmsConn, SmPointer, Bool) {};
    callbacks->save_yourself_request.callback = [](SmsConn, SmPointer, int, Bool, int, Bool, Bool) {};
    callbacks->save_yourself_phase2_request.callback = [](SmsConn client, SmPointer) {
        SmsSaveYourselfPhase2(client);
    };
    callbacks->save_yourself_done.callback = save_yourself_done;
    callbacks->close_connection.callback = close_connection;
    callbacks->set_properties.callback = set_properties;
    callbacks->delete_properties.callback = delete_properties;
    callbacks->get_properties.callback = [](SmsConn client, SmPointer) {
        SmsReturnProperties(client, 0, nullptr);
    };
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    return 1;
}

// Only programs of this machine reach a local socket.
Bool any_host(char* /*host*/) {
    return True;
}

void accept_from(IceListenObj listener) {
    IceAcceptStatus accepted{};
    IceConn connection = IceAcceptConnection(listener, &accepted);
    if (connection == nullptr) return;
    IceConnectStatus status{};
    while ((status = IceConnectionStatus(connection)) == IceConnectPending) {
        IceProcessMessages(connection, nullptr, nullptr);
    }
    if (status == IceConnectAccepted) {
        connections.push_back(connection);
    } else {
        IceCloseConnection(connection);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || ::pipe(wake_pipe) != 0) return 2;
    std::signal(SIGUSR1, on_end_asked);
    // A program gone mid-message is no reason to end the session manager.
    IceSetIOErrorHandler([](IceConn) {});
    char error[256] = {};
    if (SmsInitialize("vantor-journey", "1", new_client, nullptr, any_host, sizeof error, error) == 0) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listeners = nullptr;
    if (IceListenForConnections(&count, &listeners, sizeof error, error) == 0) {
        std::fprintf(stderr, "session_manager: %s\n", error);
        return 1;
    }
    for (int i = 0; i < count; ++i) IceSetHostBasedAuthProc(listeners[i], any_host);
    FILE* address = std::fopen(argv[1], "w");
    if (address == nullptr) return 1;
    std::fprintf(address, "%s\n", IceComposeNetworkIdList(count, listeners));
    std::fclose(address);

    for (;;) {
        std::vector<pollfd> watched{{wake_pipe[0], POLLIN, 0}};
        for (int i = 0; i < count; ++i)
            watched.push_back({IceGetListenConnectionNumber(listeners[i]), POLLIN, 0});
        for (IceConn connection : connections)
            watched.push_back({IceConnectionNumber(connection), POLLIN, 0});
        if (::poll(watched.data(), watched.size(), -1) < 0) continue;
        const std::vector<IceConn> open = connections;
        if (watched[0].revents != 0) {
            char byte = 0;
            static_cast<void>(::read(wake_pipe[0], &byte, 1));
            ending = true;
            say("ending the session");
            for (SmsConn client : clients)
                SmsSaveYourself(client, SmSaveBoth, True, SmInteractStyleAny, False);
        }
        for (int i = 0; i < count; ++i) {
            if (watched[1 + i].revents != 0) accept_from(listeners[i]);
        }
        for (std::size_t i = 0; i < open.size(); ++i) {
            if (watched[1 + count + i].revents == 0) continue;
            if (IceProcessMessages(open[i], nullptr, nullptr) == IceProcessMessagesIOError) {
                std::erase(connections, open[i]);
                IceSetShutdownNegotiation(open[i], False);
                IceCloseConnection(open[i]);
            }
        }
    }
}
