// GIO and GObject, loaded when first needed rather than with the program, as
// a delay-loaded DLL is. Loading the two libraries and the five they bring
// with them is a fifth of a start's work in the dynamic loader; a first
// thread loads them beside the display connection instead (see entry.cpp).
//
// A file of the layer that calls GIO includes this header instead of GIO's:
// past this point each GIO or GObject function named below is called through
// the table of the loaded library. GLib itself is linked as usual: Qt loads
// it anyway.
#pragma once

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

#define PELMOR_GIO_FUNCTIONS(X)                                                \
  X(g_object_unref)                                                            \
  X(g_type_check_instance_cast)                                                \
  X(g_type_check_instance_is_a)                                                \
  X(g_app_info_get_type)                                                       \
  X(g_desktop_app_info_get_type)                                               \
  X(g_file_icon_get_type)                                                      \
  X(g_themed_icon_get_type)                                                    \
  X(g_app_info_get_all)                                                        \
  X(g_app_info_get_all_for_type)                                               \
  X(g_app_info_get_default_for_type)                                           \
  X(g_app_info_get_recommended_for_type)                                       \
  X(g_app_info_get_executable)                                                 \
  X(g_app_info_get_icon)                                                       \
  X(g_app_info_get_id)                                                         \
  X(g_app_info_get_name)                                                       \
  X(g_app_info_should_show)                                                    \
  X(g_app_launch_context_new)                                                  \
  X(g_app_launch_context_setenv)                                               \
  X(g_content_type_guess)                                                      \
  X(g_desktop_app_info_get_boolean)                                            \
  X(g_desktop_app_info_get_filename)                                           \
  X(g_desktop_app_info_get_string)                                             \
  X(g_desktop_app_info_launch_uris_as_manager)                                 \
  X(g_desktop_app_info_new_from_filename)                                      \
  X(g_desktop_app_info_new_from_keyfile)                                       \
  X(g_file_get_path)                                                           \
  X(g_file_get_uri)                                                            \
  X(g_file_icon_get_file)                                                      \
  X(g_file_new_for_path)                                                       \
  X(g_themed_icon_get_names)

struct GioFunctions {
#define PELMOR_GIO_MEMBER(name) decltype(&::name) name;
  PELMOR_GIO_FUNCTIONS(PELMOR_GIO_MEMBER)
#undef PELMOR_GIO_MEMBER
};

// The loaded functions. The first call loads the libraries, on whichever
// thread makes it; a call made meanwhile waits for it. A program that cannot
// load them says why on standard error and ends, as one whose loader cannot
// find a library does.
const GioFunctions &Gio();

#ifndef PELMOR_GIO_LOADER
#define g_object_unref (Gio().g_object_unref)
#define g_type_check_instance_cast (Gio().g_type_check_instance_cast)
#define g_type_check_instance_is_a (Gio().g_type_check_instance_is_a)
#define g_app_info_get_type (Gio().g_app_info_get_type)
#define g_desktop_app_info_get_type (Gio().g_desktop_app_info_get_type)
#define g_file_icon_get_type (Gio().g_file_icon_get_type)
#define g_themed_icon_get_type (Gio().g_themed_icon_get_type)
#define g_app_info_get_all (Gio().g_app_info_get_all)
#define g_app_info_get_all_for_type (Gio().g_app_info_get_all_for_type)
#define g_app_info_get_default_for_type (Gio().g_app_info_get_default_for_type)
#define g_app_info_get_recommended_for_type                                    \
  (Gio().g_app_info_get_recommended_for_type)
#define g_app_info_get_executable (Gio().g_app_info_get_executable)
#define g_app_info_get_icon (Gio().g_app_info_get_icon)
#define g_app_info_get_id (Gio().g_app_info_get_id)
#define g_app_info_get_name (Gio().g_app_info_get_name)
#define g_app_info_should_show (Gio().g_app_info_should_show)
#define g_app_launch_context_new (Gio().g_app_launch_context_new)
#define g_app_launch_context_setenv (Gio().g_app_launch_context_setenv)
#define g_content_type_guess (Gio().g_content_type_guess)
#define g_desktop_app_info_get_boolean (Gio().g_desktop_app_info_get_boolean)
#define g_desktop_app_info_get_filename (Gio().g_desktop_app_info_get_filename)
#define g_desktop_app_info_get_string (Gio().g_desktop_app_info_get_string)
#define g_desktop_app_info_launch_uris_as_manager                              \
  (Gio().g_desktop_app_info_launch_uris_as_manager)
#define g_desktop_app_info_new_from_filename                                   \
  (Gio().g_desktop_app_info_new_from_filename)
#define g_desktop_app_info_new_from_keyfile                                    \
  (Gio().g_desktop_app_info_new_from_keyfile)
#define g_file_get_path (Gio().g_file_get_path)
#define g_file_get_uri (Gio().g_file_get_uri)
#define g_file_icon_get_file (Gio().g_file_icon_get_file)
#define g_file_new_for_path (Gio().g_file_new_for_path)
#define g_themed_icon_get_names (Gio().g_themed_icon_get_names)
#endif
