# The SOAP layer: values, messages and arrays; the HTTP client, transport and requester against a
# local server; the updater build's request shape.
zu_add_test(tst_soapvalues SOURCES tst_soapvalues.cpp DataContractStruct.h TestRecords.h LINKS ${_base})
set(_soap_requester_sources tst_soaprequester.cpp DataContractStruct.h TestRecords.h)
zu_add_test(tst_soaprequester SOURCES ${_soap_requester_sources} LINKS ${_base} Qt5::Network)
# The updater build of the base library: the same calls, with its own request shape.
zu_add_test(tst_soaprequester_updater SOURCES ${_soap_requester_sources}
  LINKS ZuUpdate_QtBase ZuUpdate_Exception ZuUpdate_Log Qt5::Xml Qt5::Network)
