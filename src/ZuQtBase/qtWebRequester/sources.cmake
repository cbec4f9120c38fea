# The threaded web requester: our small HTTP client, the SOAP HTTP transport over it, request
# threads, arguments, listeners and the synchronous web-service call.
list(APPEND ZUQTBASE_SOURCES
  qtWebRequester/ZuHttpHeaderFields.h qtWebRequester/ZuHttpHeaderFields.cpp
  qtWebRequester/ZuHttpRequestHeader.h qtWebRequester/ZuHttpRequestHeader.cpp
  qtWebRequester/ZuHttpResponseHeader.h qtWebRequester/ZuHttpResponseHeader.cpp
  qtWebRequester/ZuHttpClient.h qtWebRequester/ZuHttpClient.cpp
  qtWebRequester/QtSoapHttpTransport.h qtWebRequester/QtSoapHttpTransport.cpp
  qtWebRequester/IQtWebArgument.h qtWebRequester/IQtWebArgument.cpp
  qtWebRequester/QtWebArgumentStr.h qtWebRequester/QtWebArgumentStr.cpp
  qtWebRequester/QtWebArgumentBool.h qtWebRequester/QtWebArgumentBool.cpp
  qtWebRequester/QtWebArgumentNumber.h
  qtWebRequester/IQtWebResultListener.h qtWebRequester/QtWebResultListenerT.h
  qtWebRequester/IQtWebRequester.h qtWebRequester/IQtWebRequester.cpp
  qtWebRequester/QtWebRequesterSoap.h qtWebRequester/QtWebRequesterSoap.cpp
  qtWebRequester/QtWebRequestThread.h qtWebRequester/QtWebRequestThread.cpp
  qtWebRequester/ThreadResponser.h qtWebRequester/ThreadResponser.cpp
  qtWebRequester/QtWebRequestReaper.h qtWebRequester/QtWebRequestReaper.cpp
  qtWebRequester/IWebResponseListener.h qtWebRequester/IWebResponseListener.cpp
  qtWebRequester/ZuWebServiceAddress.h
  qtWebRequester/ZuWebService.h qtWebRequester/ZuWebService.cpp)
list(APPEND ZUQTBASE_LINKS Qt5::Network)
