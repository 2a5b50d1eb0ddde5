// A small command-line driver of the shipping V4L2 image-control code for the real-kernel rig:
// it lists a node's controls, sets one and reads it back, and prints the control events the
// device sends while it watches. The guest script guest-controls.sh judges its lines against
// v4l2-ctl's view of the same node.
//
//   tarnel_rig_controls_check list NODE
//   tarnel_rig_controls_check set NODE KEY VALUE
//   tarnel_rig_controls_check watch NODE SECONDS
//   tarnel_rig_controls_check group NODE
//
// Output lines start with a kind word: CONTROL key=.. type=.. min=.. max=.. step=..
// default=.. value=.. flags=..; MENU key value "name"; SET key value result=ok|<errno name>;
// VALUE key value; WATCHING; EVENT key value=.. inactive=0|1; GROUP the TARNEL.ini group the
// application keeps the node's camera's values under; ERROR text. The exit status is
// 0 when the command did what was asked, 1 otherwise, 2 for a usage error.
//
// Threads: main thread, plus the control device's event thread, which only prints.

#include "platform/v4l2/v4l2_camera_controls.h"
#include "platform/v4l2/v4l2_capture_backend.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace
{

using namespace tarnel;

const char *typeName(CameraControlType type)
{
    switch (type) {
    case CameraControlType::Integer:
        return "int";
    case CameraControlType::Boolean:
        return "bool";
    case CameraControlType::Menu:
        return "menu";
    case CameraControlType::IntegerMenu:
        return "intmenu";
    case CameraControlType::Button:
        return "button";
    case CameraControlType::Other:
        break;
    }
    return "other";
}

void print(const CameraControlInfo &control)
{
    std::string flags;
    for (const auto &[on, name] :
         {std::pair{control.inactive, "inactive"}, std::pair{control.readOnly, "readonly"},
          std::pair{control.disabled, "disabled"}}) {
        if (on)
            flags += (flags.empty() ? "" : ",") + std::string(name);
    }
    std::printf("CONTROL key=%s type=%s min=%lld max=%lld step=%lld default=%lld value=%lld flags=%s\n",
                control.key.c_str(), typeName(control.type), (long long)control.minimum,
                (long long)control.maximum, (long long)control.step, (long long)control.defaultValue,
                (long long)control.value, flags.empty() ? "-" : flags.c_str());
    for (const auto &item : control.menuItems)
        std::printf("MENU %s %lld \"%s\"\n", control.key.c_str(), (long long)item.value, item.name.c_str());
}

const CameraControlInfo *find(const std::vector<CameraControlInfo> &controls, const std::string &key)
{
    for (const auto &control : controls) {
        if (control.key == key)
            return &control;
    }
    return nullptr;
}

int usage()
{
    std::fprintf(stderr,
                 "usage: tarnel_rig_controls_check list NODE | set NODE KEY VALUE | watch NODE SECONDS | "
                 "group NODE\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    if (command == "group") {
        // As the application finds the camera (through udev) and names its group.
        V4l2CaptureBackend backend;
        for (const CameraDevice &camera : backend.discoverDevices()) {
            if (camera.devicePath == argv[2]) {
                std::printf("GROUP %s\n", backend.controlStoreGroup(camera).c_str());
                return 0;
            }
        }
        std::printf("ERROR %s not found\n", argv[2]);
        return 1;
    }
    auto device = V4l2CameraControls::open(systemV4l2DeviceIo(), argv[2]);
    if (!device) {
        std::printf("ERROR cannot open %s: %s\n", argv[2], std::strerror(errno));
        return 1;
    }
    const auto controls = device->queryControls();
    if (command == "list") {
        for (const auto &control : controls)
            print(control);
        return controls.empty() ? 1 : 0;
    }
    if (command == "set" && argc == 5) {
        const CameraControlInfo *control = find(controls, argv[3]);
        if (!control) {
            std::printf("ERROR no control %s\n", argv[3]);
            return 1;
        }
        const long long value = std::atoll(argv[4]);
        const CameraControlSetResult result = device->setControl(control->id, value);
        std::printf("SET %s %lld result=%s\n", argv[3], value,
                    result.ok()                    ? "ok"
                    : strerrorname_np(result.code) ? strerrorname_np(result.code)
                                                   : "?");
        const CameraControlInfo *now = find(device->queryControls(), argv[3]);
        if (now)
            std::printf("VALUE %s %lld\n", argv[3], (long long)now->value);
        std::fflush(stdout);
        return result.ok() && now && now->value == value ? 0 : 1;
    }
    if (command == "watch" && argc == 4) {
        std::map<std::uint32_t, std::string> keys;
        for (const auto &control : controls)
            keys[control.id] = control.key;
        std::mutex printing;
        device->setChangeHandler([&](const CameraControlChange &change) {
            std::lock_guard lock(printing);
            std::printf("EVENT %s value=%lld inactive=%d\n", keys[change.id].c_str(), (long long)change.value,
                        change.inactive ? 1 : 0);
            std::fflush(stdout);
        });
        std::printf("WATCHING\n");
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::seconds(std::atoi(argv[3])));
        device.reset();
        return 0;
    }
    return usage();
}
