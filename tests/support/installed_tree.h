// What an install leaves on disk, for the install and package tests: every
// entry of a tree as one line ("dir", "file", "exec" or "link -> target"),
// and the tree that `cmake --install --prefix /usr` and the package give.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace zavi::testing {

// Path below the root (with a leading "/") to the kind of entry.
using TreeListing = std::map<std::string, std::string>;

inline TreeListing listTree(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    TreeListing listing;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        const std::string name = "/" + path.lexically_relative(root).generic_string();
        if (it->is_symlink()) {
            listing[name] = "link -> " + fs::read_symlink(path).string();
        } else if (it->is_directory()) {
            listing[name] = "dir";
        } else {
            const bool executable =
                (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
            listing[name] = executable ? "exec" : "file";
        }
    }
    return listing;
}

// Below the prefix /usr, and the configuration and log directories it leads to.
inline TreeListing usrInstallTree() {
    return {
        {"/etc", "dir"},
        {"/etc/zavi", "dir"},
        {"/usr", "dir"},
        {"/usr/bin", "dir"},
        {"/usr/bin/zavi", "link -> ../lib/zavi/zavi"},
        {"/usr/bin/zavi-view", "exec"},
        {"/usr/bin/zavi-web", "exec"},
        {"/usr/bin/zavicfg", "exec"},
        {"/usr/lib", "dir"},
        {"/usr/lib/zavi", "dir"},
        {"/usr/lib/zavi/ZAVI.CFG", "link -> /etc/zavi/ZAVI.CFG"},
        {"/usr/lib/zavi/ZAVI.ERR", "link -> /var/log/zavi/ZAVI.ERR"},
        {"/usr/lib/zavi/zavi", "exec"},
        {"/usr/lib/zavi/zavi-dosemu", "exec"},
        {"/usr/share", "dir"},
        {"/usr/share/doc", "dir"},
        {"/usr/share/doc/zavi", "dir"},
        {"/usr/share/doc/zavi/README.md", "file"},
        {"/usr/share/doc/zavi/bad-input.md", "file"},
        {"/usr/share/doc/zavi/changelog.gz", "file"},
        {"/usr/share/doc/zavi/copyright", "file"},
        {"/usr/share/doc/zavi/examples", "dir"},
        {"/usr/share/doc/zavi/examples/zavi-web.service", "file"},
        {"/usr/share/doc/zavi/host-interface.md", "file"},
        {"/usr/share/doc/zavi/linux.md", "file"},
        {"/usr/share/doc/zavi/setup-files.md", "file"},
        {"/usr/share/doc/zavi/web.md", "file"},
        {"/usr/share/man", "dir"},
        {"/usr/share/man/man1", "dir"},
        {"/usr/share/man/man1/zavi-view.1.gz", "file"},
        {"/usr/share/man/man1/zavi-web.1.gz", "file"},
        {"/usr/share/man/man1/zavi.1.gz", "file"},
        {"/usr/share/man/man1/zavicfg.1.gz", "file"},
        {"/usr/share/man/man5", "dir"},
        {"/usr/share/man/man5/zavi.cfg.5.gz", "file"},
        {"/var", "dir"},
        {"/var/log", "dir"},
        {"/var/log/zavi", "dir"},
    };
}

}  // namespace zavi::testing
