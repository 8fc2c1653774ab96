# The build tree holds the suite as it would be installed:
#
#   suite/6.0/suite6/                  the shell, the online services and the platform's libraries
#   suite/6.0/suite6/addons/<name>/    the add-on and the installed plug-ins
#   suite/6.0/suite6/packages/<name>/  plug-ins that are installed into the profile on demand

set(SUITE_DIR ${PROJECT_BINARY_DIR}/suite/6.0/suite6)
set(ADDON_DIR ${SUITE_DIR}/addons/kvireosketchery)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${SUITE_DIR})
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${SUITE_DIR})

# Everything that the add-on needs around it, whether it is linked or found by name.
add_custom_target(suite)

# add_platform_library(<name> <sources>...)
function(add_platform_library name)
    add_library(${name} SHARED ${ARGN})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/platform)
endfunction()

# add_suite_plugin(<name> [ON_DEMAND] <sources>...): a sibling plug-in, loaded by name.
function(add_suite_plugin name)
    cmake_parse_arguments(PARSE_ARGV 1 arg ON_DEMAND "" "")
    set(folder addons)
    if(arg_ON_DEMAND)
        set(folder packages)
    endif()
    add_library(${name} MODULE ${arg_UNPARSED_ARGUMENTS})
    target_link_libraries(${name} PRIVATE plugininterfaces)
    set_target_properties(${name} PROPERTIES
        LIBRARY_OUTPUT_DIRECTORY ${SUITE_DIR}/${folder}/${name})
    add_dependencies(suite ${name})
endfunction()

# What every folder of the add-on compiles against.
add_library(addon_base INTERFACE)
target_include_directories(addon_base INTERFACE ${PROJECT_SOURCE_DIR})
target_link_libraries(addon_base INTERFACE vireohost kdownload win32 plugininterfaces ZLIB::ZLIB)

# The object files of all those folders, for the module and for the tests.
add_library(addon_objects INTERFACE)
target_link_libraries(addon_objects INTERFACE addon_base)

# add_addon_folder(<name> <sources>...)
function(add_addon_folder name)
    add_library(${name} OBJECT ${ARGN})
    target_link_libraries(${name} PUBLIC addon_base)
    target_sources(addon_objects INTERFACE $<TARGET_OBJECTS:${name}>)
endfunction()

# target_thrift_sources(<target> <file.thrift> <generated files>...)
function(target_thrift_sources target definition)
    set(out ${CMAKE_CURRENT_BINARY_DIR}/thrift)
    list(TRANSFORM ARGN PREPEND ${out}/ OUTPUT_VARIABLE generated)
    cmake_path(ABSOLUTE_PATH definition)
    file(MAKE_DIRECTORY ${out})
    add_custom_command(OUTPUT ${generated} DEPENDS ${definition} VERBATIM
        COMMAND ${THRIFT_COMPILER} --gen cpp:cob_style,no_skeleton -out ${out} ${definition})
    set_source_files_properties(${generated} PROPERTIES SKIP_AUTOGEN ON COMPILE_OPTIONS -w)
    target_sources(${target} PRIVATE ${generated})
    target_include_directories(${target} SYSTEM PUBLIC ${out})
    target_link_libraries(${target} PUBLIC PkgConfig::thrift)
endfunction()
