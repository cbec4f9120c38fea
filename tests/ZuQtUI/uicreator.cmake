# Tests of the UI creator, with an element creator that records what it is asked to make.
zu_add_test(tst_zuuicreator SOURCES tst_zuuicreator.cpp LINKS ZuQtUI ZuQtBase)
