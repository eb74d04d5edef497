#include "usbhotplugwatcher.h"

#include <QSocketNotifier>

#include <libusb.h>
#include <poll.h>

namespace {

constexpr int FtdiVendor = 0x0403;

} // namespace

UsbHotplugWatcher::UsbHotplugWatcher(QObject* parent) : QObject(parent)
{
    // A context of its own: libftdi's contexts come and go with each listing
    // and each open, the watcher stays for the whole run.
    if (libusb_init(&m_context) != LIBUSB_SUCCESS) {
        m_context = nullptr;
        return;
    }
    if (!libusb_has_capability(LIBUSB_CAP_HAS_HOTPLUG))
        return;
    libusb_hotplug_callback_handle handle = 0;
    const int result = libusb_hotplug_register_callback(
        m_context,
        libusb_hotplug_event(LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED |
                             LIBUSB_HOTPLUG_EVENT_DEVICE_LEFT),
        libusb_hotplug_flag(0), FtdiVendor, LIBUSB_HOTPLUG_MATCH_ANY, LIBUSB_HOTPLUG_MATCH_ANY,
        [](libusb_context* context, libusb_device* device, libusb_hotplug_event event,
           void* watcher) { return hotplugEvent(context, device, int(event), watcher); },
        this, &handle);
    if (result != LIBUSB_SUCCESS)
        return;
    m_handle = handle;
    m_registered = true;

    // The descriptors libusb signals its events on (on Linux they stay the
    // same for the context's life).
    const libusb_pollfd** fds = libusb_get_pollfds(m_context);
    for (const libusb_pollfd** fd = fds; fd && *fd; ++fd) {
        if (!((*fd)->events & POLLIN))
            continue;
        auto* notifier = new QSocketNotifier((*fd)->fd, QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this,
                &UsbHotplugWatcher::handlePendingEvents);
        m_notifiers.push_back(notifier);
    }
    libusb_free_pollfds(fds);
}

UsbHotplugWatcher::~UsbHotplugWatcher()
{
    for (QSocketNotifier* notifier : m_notifiers)
        notifier->setEnabled(false);
    if (m_registered)
        libusb_hotplug_deregister_callback(m_context, m_handle);
    if (m_context)
        libusb_exit(m_context);
}

int UsbHotplugWatcher::hotplugEvent(libusb_context*, libusb_device*, int event, void* watcher)
{
    auto* self = static_cast<UsbHotplugWatcher*>(watcher);
    // Called inside libusb's event handling, where libusb must not be used
    // again: the receivers (which list and open adapters) run afterwards.
    const bool arrived = event == LIBUSB_HOTPLUG_EVENT_DEVICE_ARRIVED;
    QMetaObject::invokeMethod(
        self,
        [self, arrived] {
            if (arrived)
                emit self->adapterArrived();
            else
                emit self->adapterLeft();
        },
        Qt::QueuedConnection);
    return 0; // stay registered
}

void UsbHotplugWatcher::handlePendingEvents()
{
    timeval none{0, 0};
    libusb_handle_events_timeout_completed(m_context, &none, nullptr);
}
