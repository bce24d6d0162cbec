# Installation of the three programs and their manual pages, the Debian package built from it, and
# the tests that check both.
include(GNUInstallDirs)

set(SEK_MAN_PAGES sekpack.1 sekpeel.1 sekinfo.1)
set(sek_man_source_dir "${CMAKE_CURRENT_LIST_DIR}/../man")
set(sek_man_build_dir "${CMAKE_BINARY_DIR}/man")

install(TARGETS sekpack sekpeel sekinfo RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")

# The pages carry the project's version, filled in here; build/man/ holds them ready to read.
# Debian keeps manual pages compressed; -n leaves name and time out of the header, so the same
# page always gives the same bytes.
find_program(SEK_GZIP gzip)
set(sek_installed_pages "")
foreach(page IN LISTS SEK_MAN_PAGES)
  configure_file("${sek_man_source_dir}/${page}" "${sek_man_build_dir}/${page}" @ONLY)
  if(SEK_GZIP)
    add_custom_command(OUTPUT "${sek_man_build_dir}/compressed/${page}.gz"
      COMMAND "${CMAKE_COMMAND}" -E copy "${sek_man_build_dir}/${page}" "${sek_man_build_dir}/compressed/${page}"
      COMMAND "${SEK_GZIP}" -9nf "${sek_man_build_dir}/compressed/${page}"
      DEPENDS "${sek_man_build_dir}/${page}"
      COMMENT "Compressing manual page ${page}"
      VERBATIM)
    list(APPEND sek_installed_pages "${sek_man_build_dir}/compressed/${page}.gz")
  else()
    list(APPEND sek_installed_pages "${sek_man_build_dir}/${page}")
  endif()
endforeach()
add_custom_target(man_pages ALL DEPENDS ${sek_installed_pages})
install(FILES ${sek_installed_pages} DESTINATION "${CMAKE_INSTALL_MANDIR}/man1")

set(CPACK_PACKAGE_NAME "sekconverters")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "sekconverters")
set(CPACK_PACKAGE_CONTACT "sekconverters maintainers <maintainers@sekconverters.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert floppy-disk images between RAW and Extended DSK")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR "ZIP")
else()
  set(CPACK_GENERATOR "DEB")
endif()

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_RELEASE "1")
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")
# CPack takes the summary as the package's one-line synopsis and this text as the long
# description below it; the synopsis is not repeated here.
set(CPACK_PACKAGE_DESCRIPTION "sekpack turns a RAW sector image, whose geometry (tracks, sides, sectors per
track, sector size, side layout, sector order) is given on the command line,
into an Extended DSK image, the disk image format of Amstrad CPC emulators and
many disk tools. sekpeel turns an Extended DSK image back into a RAW image,
taking the geometry from the image, optionally reordering the sectors of each
track. Both convert byte for byte and never delete a file. sekinfo describes
an image: its geometry and tracks, what sekpeel does with it and the sekpack
command that makes it again, or the disk formats a RAW image's size fits.")
# dpkg-shlibdeps (dpkg-dev) computes the lowest library versions the programs need. Without it
# the package asks for at least the versions it was built against: stricter than needed, but it
# never installs where the programs cannot start.
find_program(SEK_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(SEK_DPKG_QUERY dpkg-query)
if(SEK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(sek_runtime_packages libc6 libgcc-s1 libstdc++6 libgcrypt20)
  if(sek_static_cxx_runtime)
    set(sek_runtime_packages libc6 libgcrypt20)  # the C++ runtime is linked into the programs
  endif()
  set(sek_depends "")
  foreach(library IN LISTS sek_runtime_packages)
    set(sek_version "")
    if(SEK_DPKG_QUERY)
      execute_process(COMMAND "${SEK_DPKG_QUERY}" -W "-f=\${Version}" "${library}"
        OUTPUT_VARIABLE sek_version ERROR_QUIET RESULT_VARIABLE sek_query_status)
      if(NOT sek_query_status EQUAL 0)
        set(sek_version "")
      endif()
    endif()
    # The upstream part: drop an epoch and the Debian revision.
    string(REGEX REPLACE "^[0-9]+:" "" sek_version "${sek_version}")
    string(REGEX REPLACE "-[^-]*$" "" sek_version "${sek_version}")
    if(sek_version MATCHES "^[0-9][0-9A-Za-z.+~]*$")
      list(APPEND sek_depends "${library} (>= ${sek_version})")
    else()
      list(APPEND sek_depends "${library}")
    endif()
  endforeach()
  list(JOIN sek_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
endif()

# Every Debian package carries its licence as a machine-readable copyright file and a changelog
# of its versions; both are made from LICENSE and the version here, and put into the package
# only (cmake/debian/install_docs.cmake).
set(SEK_DEBIAN_VERSION "${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" sek_license)
if(NOT sek_license MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*)$")
  message(FATAL_ERROR "LICENSE has no line \"Copyright (c) <year> <holders>\" followed by its terms")
endif()
set(SEK_COPYRIGHT_HOLDERS "${CMAKE_MATCH_1}")
string(STRIP "${CMAKE_MATCH_2}" sek_license_terms)
# In the copyright file the terms are a field's continuation lines: indented, an empty line a dot.
string(REPLACE "\n\n" "\n.\n" sek_license_terms "${sek_license_terms}")
string(REPLACE "\n" "\n " sek_license_terms "${sek_license_terms}")
set(SEK_LICENSE_TEXT " ${sek_license_terms}")
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/copyright.in" "${CMAKE_BINARY_DIR}/debian/copyright" @ONLY)
configure_file("${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in" "${CMAKE_BINARY_DIR}/debian/changelog" @ONLY)
set(CPACK_SEK_DEBIAN_DOCS "${CMAKE_BINARY_DIR}/debian")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/debian/install_docs.cmake")

include(CPack)

if(SEK_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING AND NOT WIN32)
  set(sek_packaging_tests "${CMAKE_CURRENT_LIST_DIR}/../tests/packaging")
  sek_note_missing_tool(man man-db "packaging.install_tree and packaging.manual_pages")
  sek_note_missing_tool(dpkg-deb dpkg "packaging.debian_package")
  sek_note_missing_tool(lintian lintian "packaging.debian_package")
  sek_note_missing_tool(dsktrans libdsk-utils "packaging.readme_formats")
  add_test(NAME packaging.install_tree
    COMMAND bash "${sek_packaging_tests}/install_tree.sh" "${CMAKE_COMMAND}" "${CMAKE_BINARY_DIR}")
  add_test(NAME packaging.debian_package
    COMMAND bash "${sek_packaging_tests}/debian_package.sh" "${CMAKE_CPACK_COMMAND}" "${CMAKE_BINARY_DIR}"
      "${PROJECT_VERSION}" "${PROJECT_SOURCE_DIR}/LICENSE")
  add_test(NAME packaging.manual_pages
    COMMAND bash "${sek_packaging_tests}/manual_pages.sh" "$<TARGET_FILE:sekpack>" "$<TARGET_FILE:sekpeel>"
      "$<TARGET_FILE:sekinfo>"
      "${PROJECT_SOURCE_DIR}" "${sek_man_build_dir}" "${PROJECT_VERSION}")
  add_test(NAME packaging.readme_formats
    COMMAND bash "${sek_packaging_tests}/readme_formats.sh" "$<TARGET_FILE:sekpack>" "${PROJECT_SOURCE_DIR}/README.md")
  set_tests_properties(packaging.install_tree packaging.debian_package packaging.manual_pages
    packaging.readme_formats PROPERTIES
    LABELS packaging SKIP_RETURN_CODE 77 TIMEOUT 120)
  # Sanitized programs load the sanitizers' runtimes, which no package that is shipped depends on.
  if(SEK_SANITIZE OR SEK_FUZZ)
    set_tests_properties(packaging.debian_package PROPERTIES DISABLED TRUE)
  endif()
endif()
