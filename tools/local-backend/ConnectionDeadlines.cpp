/*
 * Maps each worker thread to a duplicate of its socket and an optional due time, while one watcher
 * thread sleeps until the earliest due time and shuts down what has passed it. A worker that sets
 * a due time wakes the watcher, so that it works out its sleep again. m_mutex guards the map and
 * both stop flags.
 */
#include "local-backend/ConnectionDeadlines.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace local_backend {

// m_watcher is the last member declared, so the mutex, flags and map exist before Watch starts to
// use them.
ConnectionDeadlines::ConnectionDeadlines(std::chrono::milliseconds limit)
    : m_limit(limit), m_watcher([this] { Watch(); }) {}

ConnectionDeadlines::~ConnectionDeadlines() {
    {
        // The lock must be released before the join, because Watch needs it to leave its wait and
        // see m_stopping.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        for (const auto& [thread, connection] : m_connections) {
            close(connection.socket);
        }
        m_connections.clear();
    }
    m_wake.notify_all();
    m_watcher.join();
}

ConnectionDeadlines::Connection* ConnectionDeadlines::Current() {
    const auto it = m_connections.find(std::this_thread::get_id());
    return it == m_connections.end() ? nullptr : &it->second;
}

void ConnectionDeadlines::Begin(int socket) {
    std::lock_guard lock(m_mutex);
    if (Current()) {
        return;
    }
    // The library closes `socket` itself when the connection ends; a duplicate keeps the number
    // from going to another connection before End, so that a late shutdown cannot hit that one.
    const int own = fcntl(socket, F_DUPFD_CLOEXEC, 0);
    if (own < 0 || m_closingAll) {
        // Out of descriptors, or stopping: refuse the connection rather than serve it unwatched.
        shutdown(socket, SHUT_RDWR);
        if (own >= 0) {
            close(own);
        }
        return;
    }
    m_connections[std::this_thread::get_id()] = {own, std::chrono::steady_clock::now() + m_limit};
    m_wake.notify_all();
}

void ConnectionDeadlines::Hold() {
    std::lock_guard lock(m_mutex);
    if (Connection* connection = Current()) {
        // The watcher needs no wake: if it gets up at the old time, it finds no due time here and
        // sleeps again.
        connection->due.reset();
    }
}

void ConnectionDeadlines::Restart() {
    std::lock_guard lock(m_mutex);
    if (Connection* connection = Current()) {
        connection->due = std::chrono::steady_clock::now() + m_limit;
        m_wake.notify_all();
    }
}

void ConnectionDeadlines::CloseAfterAnswer() {
    std::lock_guard lock(m_mutex);
    if (Connection* connection = Current()) {
        connection->closeAfterAnswer = true;
    }
}

void ConnectionDeadlines::Answered() {
    std::lock_guard lock(m_mutex);
    Connection* connection = Current();
    if (!connection) {
        return;
    }
    if (connection->closeAfterAnswer || m_closingAll) {
        shutdown(connection->socket, SHUT_RDWR);
        // The entry stays, with its duplicate open, until the worker calls End.
        connection->due.reset();
    } else {
        connection->due = std::chrono::steady_clock::now() + m_limit;
        m_wake.notify_all();
    }
}

void ConnectionDeadlines::End() {
    std::lock_guard lock(m_mutex);
    const auto it = m_connections.find(std::this_thread::get_id());
    if (it != m_connections.end()) {
        close(it->second.socket);
        m_connections.erase(it);
    }
}

void ConnectionDeadlines::CloseAll() {
    std::lock_guard lock(m_mutex);
    m_closingAll = true;
    for (auto& [thread, connection] : m_connections) {
        // A held connection is being answered; Answered shuts it.
        if (connection.due) {
            shutdown(connection.socket, SHUT_RDWR);
            connection.due.reset();
        }
    }
}

void ConnectionDeadlines::Watch() {
    std::unique_lock lock(m_mutex);
    while (!m_stopping) {
        const auto now = std::chrono::steady_clock::now();
        std::optional<SteadyTime> next;
        for (auto& [thread, connection] : m_connections) {
            if (!connection.due) {
                continue;
            }
            if (*connection.due <= now) {
                // Clearing the due time keeps the next pass from shutting the socket again.
                // Closing it is left to End or the destructor.
                shutdown(connection.socket, SHUT_RDWR);
                connection.due.reset();
            } else if (!next || *connection.due < *next) {
                next = connection.due;
            }
        }
        // With deadlines 2 and 5 seconds away it sleeps for 2. An early wake does no harm, since
        // the loop checks everything afresh.
        if (next) {
            m_wake.wait_until(lock, *next);
        } else {
            m_wake.wait(lock);
        }
    }
}

} // namespace local_backend
