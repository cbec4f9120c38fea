# The SOAP layer: values, messages and arrays; the HTTP client, transport and requester against a
# local server; the updater build's request shape.
zu_add_test(tst_soapvalues SOURCES tst_soapvalues.cpp DataContractStruct.h TestRecords.h LINKS ${_base})
