# Run by CPack once it has staged the files of the Debian package: the copyright file and the
# compressed Debian changelog that every Debian package carries, and the package's lintian
# overrides, which a plain install leaves out.
# The staged tree is written directly: file(INSTALL) would put DESTDIR, the staging folder, in
# front of it a second time.
set(share_dir "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share")
set(doc_dir "${share_dir}/doc/${CPACK_PACKAGE_NAME}")
set(overrides_dir "${share_dir}/lintian/overrides")
file(MAKE_DIRECTORY "${doc_dir}" "${overrides_dir}")
file(COPY "${CPACK_SEK_DEBIAN_DOCS}/copyright" DESTINATION "${doc_dir}"
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(COPY_FILE "${CMAKE_CURRENT_LIST_DIR}/lintian-overrides" "${overrides_dir}/${CPACK_PACKAGE_NAME}")
# -n leaves name and time out of the header, so the same changelog always gives the same bytes.
execute_process(COMMAND gzip -9nc "${CPACK_SEK_DEBIAN_DOCS}/changelog"
  OUTPUT_FILE "${doc_dir}/changelog.Debian.gz" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip of the Debian changelog failed: ${status}")
endif()
file(CHMOD "${doc_dir}/changelog.Debian.gz" "${overrides_dir}/${CPACK_PACKAGE_NAME}"
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(CHMOD "${doc_dir}" "${share_dir}/doc" "${overrides_dir}" "${share_dir}/lintian"
  PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
