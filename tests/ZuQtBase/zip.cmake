# The zip tool: trees with Chinese names and spaces, archives of other tools, hostile archives.
zu_add_test(tst_ziptool SOURCES tst_ziptool.cpp LINKS ${_base} QuaZip::QuaZip)
