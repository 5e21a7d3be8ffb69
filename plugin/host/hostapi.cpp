// Binding of the host services through the resolver.
#include "host/hostapi.h"

// Every slot starts null through its default member initializer and stays null until the bind
// functions fill it.
host_services host;

namespace {

template <class T>
void bind(THostResolver resolver, INT service, T& slot) {
  // The resolver's untyped address is cast to the slot's own pointer type; a null result leaves
  // the slot null.
  slot = reinterpret_cast<T>(resolver(service));
}

}  // namespace

bool bind_start_services(THostResolver resolver) {
  bind(resolver, SVC_HOST_HANDLE, host.host_handle);
  bind(resolver, SVC_APPEARANCE, host.appearance);
  bind(resolver, SVC_HOST_OBJECT, host.object);
  bind(resolver, SVC_COMMAND, host.register_command);
  bind(resolver, SVC_COMMAND_EX, host.register_command_ex);
  bind(resolver, SVC_SET_TAG, host.set_tag);
  // Only the tag-writing service decides whether the plug-in starts; the other five may still be
  // null.
  return host.set_tag != nullptr;
}

void bind_other_services(THostResolver resolver) {
  bind(resolver, SVC_MESSAGE_WINDOW, host.message_window);
  bind(resolver, SVC_MESSAGE_LINE, host.message_line);
  bind(resolver, SVC_FETCH_URL, host.fetch_url);
  bind(resolver, SVC_RECEIVER, host.register_receiver);
  bind(resolver, SVC_MODAL_WINDOW, host.modal_window);
  bind(resolver, SVC_DEFAULT_HANDLING, host.default_handling);
  bind(resolver, SVC_BUTTON, host.register_button);
  bind(resolver, SVC_HOST_PAINT, host.host_paint);
  bind(resolver, SVC_CHECK_BOX, host.create_check_box);
  bind(resolver, SVC_TAGS_CHANGED, host.tags_changed);
}

void unbind_services() {
  // A value-initialized table puts every slot back to null.
  host = host_services{};
}

void* host_object(INT n) {
  // Requires bind_start_services to have stored the object service first.
  return host.object(n);
}

bool host_takes_mouse() {
  return *static_cast<const BYTE*>(host_object(OBJ_MOUSE_PASS)) != 0;
}

HWND host_main_window() {
  auto form = static_cast<THostMainForm**>(host_object(OBJ_MAIN_WINDOW));
  // Host object 45 points to a pointer to the form, hence two dereferences to reach its handle.
  return (*form)->handle;
}
