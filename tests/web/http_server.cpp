/*
 * Serves files below a root directory over loopback HTTP from one background thread. The
 * constructor binds and listens before it starts that thread, which polls for connections, answers
 * one at a time and closes each after its reply. A request is read up to the end of its headers,
 * its target is decoded into a file path, and the reply is built in memory and sent whole. The
 * owner's thread shares only the two atomic flags with the loop while it runs.
 */
#include "http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <ctime>
#include <stdexcept>

#include "support/test_files.h"

namespace zavi::testing {

namespace fs = std::filesystem;

namespace {

std::string contentType(const fs::path& path) {
    const std::string extension = path.extension().string();
    if (extension == ".html") {
        return "text/html; charset=utf-8";
    }
    if (extension == ".json") {
        return "application/json";
    }
    if (extension == ".css") {
        return "text/css";
    }
    return "application/octet-stream";
}

// One send may take only part of the bytes, so the loop resumes at `done`. MSG_NOSIGNAL turns a
// peer that has hung up into an error return, which ends the reply quietly, where SIGPIPE would by
// default kill the test process.
void sendAll(int connection, const std::string& bytes) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t put =
            ::send(connection, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put <= 0) {
            return;
        }
        done += static_cast<std::size_t>(put);
    }
}

}  // namespace

// The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname reads it
// back for url().
HttpServer::HttpServer(fs::path root) : root_(std::move(root)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        throw std::runtime_error("the test's web server cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
}

// The loop sees the flag after at most one 100 ms poll, or once the current answer ends. Joining
// before the close keeps serve() from using a closed descriptor.
HttpServer::~HttpServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

std::string HttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::serve() {
    while (!stopping_) {
        pollfd ready{listener_, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) {
            continue;
        }
        const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection >= 0) {
            answer(connection);
            ::close(connection);
        }
    }
}

void HttpServer::answer(int connection) const {
    std::string request;
    char chunk[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        pollfd ready{connection, POLLIN, 0};
        // With a single thread, a client that connects and stays silent holds up the others; each
        // wait for data ends after five seconds.
        if (::poll(&ready, 1, 5000) <= 0) {
            return;
        }
        const ssize_t got = ::recv(connection, chunk, sizeof chunk, 0);
        if (got <= 0) {
            return;
        }
        request.append(chunk, static_cast<std::size_t>(got));
    }
    // "GET /path?query HTTP/1.1"
    const std::size_t start = request.find(' ') + 1;
    // For "GET /who.html?x=1 HTTP/1.1", start is 4 and the next space is at 17, giving
    // "/who.html?x=1"; the query is then cut off.
    std::string path = request.substr(start, request.find(' ', start) - start);
    path = path.substr(0, path.find('?'));
    std::string decoded;
    for (std::size_t at = 0; at < path.size(); ++at) {
        // "%20" becomes the byte 0x20; a '%' with fewer than two characters after it is kept as it
        // stands.
        if (path[at] == '%' && at + 2 < path.size()) {
            decoded += static_cast<char>(std::stoi(path.substr(at + 1, 2), nullptr, 16));
            at += 2;
        } else {
            decoded += path[at];
        }
    }
    // The leading slash must go, since appending an absolute path would replace root_.
    const fs::path file = root_ / decoded.substr(1);
    // The ".." test looks at the decoded path, so "%2e%2e" is refused too, with a 404.
    const std::optional<std::string> body =
        decoded.find("..") == std::string::npos && request.starts_with("GET ") ? readFileBytes(file)
                                                                               : std::nullopt;
    char date[64];
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    const std::string status =
        failing_ ? "503 Service Unavailable" : (body ? "200 OK" : "404 Not Found");
    const std::string content = failing_ ? "unavailable" : body.value_or("not found");
    sendAll(connection,
            "HTTP/1.1 " + status + "\r\nDate: " + date + "\r\nContent-Type: " + contentType(file) +
                "\r\nCache-Control: no-store\r\nContent-Length: " + std::to_string(content.size()) +
                "\r\nConnection: close\r\n\r\n" + content);
}

}  // namespace zavi::testing
