// A small web server for the page tests: the files of one directory over
// HTTP on the loopback interface, as a site serves zavi-web's files, so that
// a page can fetch its JSON document and link a style sheet, which browsers
// do not do for pages from disk. GET only, one request a connection, every
// answer with the server's time (Date) and "no-store"; it can be made to
// fail every request.
#pragma once

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace zavi::testing {

class HttpServer {
  public:
    explicit HttpServer(std::filesystem::path root);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // "http://127.0.0.1:PORT" followed by `path` ("/who.html").
    std::string url(const std::string& path) const;

    // While set, every request is answered "503 Service Unavailable", as by
    // a site whose server is down behind its proxy.
    void setFailing(bool failing) { failing_ = failing; }

  private:
    void serve();
    void answer(int connection) const;

    std::filesystem::path root_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> failing_{false};
    std::thread thread_;
};

}  // namespace zavi::testing
