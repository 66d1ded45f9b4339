#include "loopback_only_network.h"

#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace veltro::test {

QString enterLoopbackOnlyNetwork() {
    if (unshare(CLONE_NEWNET) != 0)
        return QStringLiteral("no network namespace of its own (needs root): ") +
               QString::fromLocal8Bit(std::strerror(errno));
    const int control = socket(AF_INET, SOCK_DGRAM, 0);
    if (control < 0) return QStringLiteral("no socket to bring loopback up");
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(control, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags |= IFF_UP;
    up = up && ioctl(control, SIOCSIFFLAGS, &request) == 0;
    const int error = errno;
    close(control);
    if (!up)
        return QStringLiteral("cannot bring loopback up: ") +
               QString::fromLocal8Bit(std::strerror(error));
    return {};
}

}  // namespace veltro::test
