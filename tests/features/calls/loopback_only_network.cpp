/*
 * Moves the process into a new network namespace and switches on the loopback interface there. A
 * plain unshare is tried first; if it is refused, a user namespace is made as well, with the
 * caller's ids mapped to root. The interface's flags are then read and written back with the up
 * bit added.
 */
#include "loopback_only_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>

namespace veltro::test {

namespace {

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeFile(const char* path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    file.close();
    return bool(file);
}

// A user who is not root may still own a network namespace inside a user namespace of their own,
// where they are root.
bool enterAsOwnRoot() {
    // Read before unshare: inside the new user namespace the ids are unmapped until the maps are
    // written.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) return false;
    // The kernel refuses an unprivileged gid_map until setgroups is denied, so this comes first.
    return writeFile("/proc/self/setgroups", "deny") &&
           writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") &&
           writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1");
}

}  // namespace

QString enterLoopbackOnlyNetwork() {
    if (unshare(CLONE_NEWNET) != 0 && !enterAsOwnRoot())
        return QStringLiteral("no network namespace of its own: ") + lastError();
    const int control = socket(AF_INET, SOCK_DGRAM, 0);
    if (control < 0) return QStringLiteral("no socket to bring loopback up: ") + lastError();
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(control, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ioctl(control, SIOCSIFFLAGS, &request) == 0;
    // Taken before close(), which may overwrite errno.
    const QString error = lastError();
    close(control);
    if (!up) return QStringLiteral("cannot bring loopback up: ") + error;
    return {};
}

}  // namespace veltro::test
