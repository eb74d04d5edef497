#pragma once

#include <QObject>

#include <vector>

class QSocketNotifier;
struct libusb_context;
struct libusb_device;

// Tells when an FTDI adapter (vendor 0403) is plugged in or pulled out,
// through libusb's hotplug events. It needs no thread of its own: libusb's
// event descriptors are watched by the event loop of the thread that owns
// the watcher, and the signals come on that thread. Where libusb has no
// hotplug support, available() is false and nothing is ever signalled; the
// program then looks for the mat again when a command finds none.
class UsbHotplugWatcher : public QObject
{
    Q_OBJECT

public:
    explicit UsbHotplugWatcher(QObject* parent = nullptr);
    ~UsbHotplugWatcher() override;
    UsbHotplugWatcher(const UsbHotplugWatcher&) = delete;
    UsbHotplugWatcher& operator=(const UsbHotplugWatcher&) = delete;

    bool available() const { return m_registered; }

signals:
    void adapterArrived();
    void adapterLeft();

private:
    static int hotplugEvent(libusb_context* context, libusb_device* device, int event,
                            void* watcher);
    void handlePendingEvents();

    libusb_context* m_context = nullptr;
    int m_handle = 0;
    bool m_registered = false;
    std::vector<QSocketNotifier*> m_notifiers;
};
