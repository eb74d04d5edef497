/*
 * Raises the calling thread to real-time scheduling by the first way that works and reports which
 * one it was. RealtimeRequest::apply() tries its two functions in order; system() fills them with
 * the direct pthread call and the request to RealtimeKit. The latter opens its own bus connection,
 * reads the service's two limits, puts the process under the CPU time limit and only then asks for
 * the thread. Both act on the thread that calls them, so apply() has to run on the thread that is
 * to be raised.
 */
#include "realtimescheduling.h"

#include <QtGlobal>

#include <dbus/dbus.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

RealtimeRequest RealtimeRequest::system()
{
    return RealtimeRequest{requestFifoScheduling, requestRealtimeKitScheduling};
}

// An empty function counts as a refusal, so a request with neither set ends at Normal. The second
// way is not tried once the first has succeeded.
ThreadPriority RealtimeRequest::apply(int priority) const
{
    if (fifo && fifo(priority))
        return ThreadPriority::Fifo;
    if (realtimeKit && realtimeKit(priority))
        return ThreadPriority::RealtimeKit;
    return ThreadPriority::Normal;
}

bool requestFifoScheduling(int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    // The pthread call returns the error number itself, so 0 is the only success; a process
    // without the right to do this typically gets EPERM.
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
}

namespace {

// Asks RealtimeKit for its limits on one property; -1 when it does not answer.
qint64 realtimeKitProperty(DBusConnection* bus, const char* property)
{
    DBusMessage* call = dbus_message_new_method_call("org.freedesktop.RealtimeKit1",
                                                     "/org/freedesktop/RealtimeKit1",
                                                     "org.freedesktop.DBus.Properties", "Get");
    if (!call)
        return -1;
    const char* interface = "org.freedesktop.RealtimeKit1";
    dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                             DBUS_TYPE_INVALID);
    DBusError error;
    dbus_error_init(&error);
    // Blocks for at most a second. With two properties and the request itself, a silent service
    // can hold the calling thread for about three.
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 1000, &error);
    dbus_message_unref(call);
    qint64 value = -1;
    if (reply) {
        DBusMessageIter iter;
        DBusMessageIter variant;
        if (dbus_message_iter_init(reply, &iter) &&
            dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
            dbus_message_iter_recurse(&iter, &variant);
            const int type = dbus_message_iter_get_arg_type(&variant);
            // The value comes wrapped in a variant, and its integer width is taken from the
            // message. Any other type leaves -1, which the caller treats like no answer.
            if (type == DBUS_TYPE_INT32) {
                dbus_int32_t v = 0;
                dbus_message_iter_get_basic(&variant, &v);
                value = v;
            } else if (type == DBUS_TYPE_INT64) {
                dbus_int64_t v = 0;
                dbus_message_iter_get_basic(&variant, &v);
                value = v;
            }
        }
        dbus_message_unref(reply);
    }
    dbus_error_free(&error);
    return value;
}

} // namespace

bool requestRealtimeKitScheduling(int priority)
{
    DBusError error;
    dbus_error_init(&error);
    // A private connection: the program has no other use for the bus, and
    // closing it leaves no shared connection behind.
    DBusConnection* bus = dbus_bus_get_private(DBUS_BUS_SYSTEM, &error);
    if (!bus) {
        dbus_error_free(&error);
        return false;
    }
    // libdbus by default ends the whole process when a bus connection obtained this way is lost.
    dbus_connection_set_exit_on_disconnect(bus, false);

    // RealtimeKit only serves processes that limit their real-time CPU time.
    const qint64 maxPriority = realtimeKitProperty(bus, "MaxRealtimePriority");
    const qint64 rttimeLimit = realtimeKitProperty(bus, "RTTimeUSecMax");
    bool granted = false;
    // Without both limits nothing is changed and no request is sent.
    if (maxPriority > 0 && rttimeLimit > 0) {
        rlimit limit{};
        // Both values are in microseconds. The limit holds for the whole process, and an
        // unprivileged process cannot raise the hard limit again once it is lowered.
        limit.rlim_cur = limit.rlim_max = rlim_t(rttimeLimit);
        setrlimit(RLIMIT_RTTIME, &limit);
        // The service knows threads by the kernel's thread id, which pthread_self() does not give.
        const dbus_uint64_t thread = dbus_uint64_t(syscall(SYS_gettid));
        // Asking for more than the maximum would be refused, so the wish is cut down: 50 with a
        // maximum of 20 asks for 20.
        const dbus_uint32_t wanted = dbus_uint32_t(std::min<qint64>(priority, maxPriority));
        DBusMessage* call = dbus_message_new_method_call(
            "org.freedesktop.RealtimeKit1", "/org/freedesktop/RealtimeKit1",
            "org.freedesktop.RealtimeKit1", "MakeThreadRealtime");
        if (call) {
            dbus_message_append_args(call, DBUS_TYPE_UINT64, &thread, DBUS_TYPE_UINT32, &wanted,
                                     DBUS_TYPE_INVALID);
            DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 1000, &error);
            dbus_message_unref(call);
            if (reply) {
                granted = dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN;
                dbus_message_unref(reply);
            }
        }
    }
    dbus_error_free(&error);
    // A private connection has to be closed explicitly before its last reference is dropped.
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    return granted;
}

const char* threadPriorityName(ThreadPriority priority)
{
    // No default label, so the compiler can warn when a new enumerator has no name here.
    switch (priority) {
    case ThreadPriority::Fifo:
        return "SCHED_FIFO";
    case ThreadPriority::RealtimeKit:
        return "RealtimeKit";
    case ThreadPriority::Normal:
        break;
    }
    return "normal";
}
