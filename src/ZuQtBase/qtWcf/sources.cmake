# SOAP 1.1 values, arrays and messages (QDom based), and the records' SOAP form.
list(APPEND ZUQTBASE_SOURCES
  qtWcf/QtSoapUri.h qtWcf/QtSoapDom.h qtWcf/ZuNeverDestroyed.h qtWcf/QtSmartPtr.h
  qtWcf/QtSoapQName.h qtWcf/QtSoapQName.cpp
  qtWcf/QtSoapType.h qtWcf/QtSoapType.cpp
  qtWcf/QtSoapSimpleType.h qtWcf/QtSoapSimpleType.cpp
  qtWcf/QtSoapStruct.h qtWcf/QtSoapStruct.cpp
  qtWcf/QtSoapStructIterator.h qtWcf/QtSoapStructIterator.cpp
  qtWcf/QtSoapArray.h qtWcf/QtSoapArray.cpp
  qtWcf/QtSoapArrayIterator.h qtWcf/QtSoapArrayIterator.cpp
  qtWcf/QtSoapNamespaces.h qtWcf/QtSoapNamespaces.cpp
  qtWcf/QtSoapTypeConstructorBase.h qtWcf/QtSoapTypeConstructorBase.cpp
  qtWcf/QtSoapTypeConstructor.h
  qtWcf/QtSoapTypeFactory.h qtWcf/QtSoapTypeFactory.cpp
  qtWcf/QtSoapMessage.h qtWcf/QtSoapMessage.cpp
  qtWcf/ZuFieldsObjectSoap.cpp)
